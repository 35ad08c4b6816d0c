#!/usr/bin/env bash
# Renders a manual page with man -l at 80 columns and fails on any warning
# groff or man gives about it, on punctuation set apart from its word, and on
# an example that runs into the next paragraph.
set -euo pipefail
page=$1
if ! command -v man >/dev/null; then
  echo "man is not installed: $page not checked"
  exit 0
fi
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [[ -n $warnings ]]; then
  echo "$page: $warnings"
  exit 1
fi
text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
[[ $(wc -l <<<"$text") -gt 10 ]] || { echo "$page renders nearly empty"; exit 1; }
# A font macro given the punctuation as a word of its own sets it apart
# ("writes file , exactly").
if loose=$(grep -nE '[[:alnum:]] [,;:.]( |$)' <<<"$text"); then
  echo "$page: punctuation set apart from its word:"
  printf '%s\n' "$loose"
  exit 1
fi
# Under EXAMPLES, an example (indented further) is followed by a blank line
# before the next paragraph.
if crowded=$(sed -n '/^EXAMPLES/,/^[A-Z]/p' <<<"$text" | awk '
  prev ~ /^              [^ ]/ && $0 ~ /^       [^ ]/ { print prev " / " $0; found = 1 }
  { prev = $0 } END { exit !found }'); then
  echo "$page: an example runs into the next paragraph: $crowded"
  exit 1
fi
echo "$page: ok"
