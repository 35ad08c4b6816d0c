#!/usr/bin/env bash
# Checks a Debian package of KORVEX: lintian finds no error (its warnings and
# notes are listed and counted), the package holds the programs, their
# manual pages, the bash completion and the README, its description names
# every command word, and every program in it is stripped
# and hardened (PIE, bind-now, relro, stack protector).
#
#   tests/package/check_package.sh PACKAGE.deb
set -euo pipefail
deb=$1
if ! command -v lintian >/dev/null; then
  echo "lintian is not installed (scripts/setup-deps.sh installs it)" >&2
  exit 1
fi
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

rc=0
out=$(lintian --fail-on error --info --display-info --pedantic "$deb" 2>&1) || rc=$?
out=$(grep -v '^running with root privileges' <<<"$out" || true)
[[ -z $out ]] || printf '%s\n' "$out"
errors=$(grep -c '^E: ' <<<"$out" || true)
warnings=$(grep -c '^W: ' <<<"$out" || true)
notes=$(grep -c '^[IP]: ' <<<"$out" || true)
# Status 1 is errors found, anything else lintian's own failure.
((errors == 0 && rc == 0)) || fail "lintian: status $rc, $errors errors"

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
for f in usr/bin/korvex usr/bin/zq47sim usr/bin/korvex_samples usr/share/man/man1/korvex.1.gz \
  usr/share/man/man1/zq47sim.1.gz usr/share/man/man1/korvex_samples.1.gz \
  usr/share/bash-completion/completions/korvex usr/share/doc/korvex/copyright \
  usr/share/doc/korvex/changelog.Debian.gz usr/share/doc/korvex/README.md; do
  [[ -e $tree/$f ]] || fail "not in the package: /$f"
done
# The description names every command word the program lists.
description=$(dpkg-deb -f "$deb" Description)
for word in $("$tree/usr/bin/korvex" --help | sed -n '/^Commands/,/^Exit/p' | sed -n 's/^  \([a-z][a-z]*\) .*/\1/p'); do
  grep -qw -- "$word" <<<"$description" || fail "the package description does not name the command word $word"
done
"$tree/usr/bin/korvex" -V | grep -qF "see $tree/usr/share/doc/korvex/copyright." ||
  fail "korvex -V does not name the installed licence"
for program in "$tree"/usr/bin/*; do
  name=$(basename "$program")
  # Each listing is read whole first: grep -q ending a pipe early would fail
  # readelf with SIGPIPE under pipefail.
  header=$(readelf -h "$program")
  dynamic=$(readelf -d "$program")
  segments=$(readelf -l "$program")
  sections=$(readelf -S "$program")
  symbols=$(readelf -W --dyn-syms "$program")
  grep -q 'Type: *DYN' <<<"$header" || fail "$name is not position-independent"
  grep -q 'BIND_NOW' <<<"$dynamic" || fail "$name is not bound at start-up (bind-now)"
  grep -q 'GNU_RELRO' <<<"$segments" || fail "$name has no read-only relocations (relro)"
  grep -q '\.symtab' <<<"$sections" && fail "$name is not stripped"
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$name has no stack protector"
done
echo "package: $errors lintian errors, $warnings warnings, $notes notes; $failures failed checks ($(basename "$deb"))"
((failures == 0))
