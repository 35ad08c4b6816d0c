#!/usr/bin/env bash
# Renders a manual page with man -l at 80 columns and fails on any warning
# groff or man gives about it.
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
[[ $(MANWIDTH=80 man -l "$page" 2>/dev/null | wc -l) -gt 10 ]] || { echo "$page renders nearly empty"; exit 1; }
echo "$page: ok"
