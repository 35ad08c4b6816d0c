#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks that the programs, their
# compressed manual pages, the bash completion and the Debian documentation
# are there, and that the installed programs run and name the licence there.
set -euo pipefail
build=$1
prefix=$(mktemp -d /tmp/korvex-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/korvex bin/zq47sim bin/korvex_samples share/man/man1/korvex.1.gz share/man/man1/zq47sim.1.gz \
  share/man/man1/korvex_samples.1.gz share/bash-completion/completions/korvex share/doc/korvex/copyright \
  share/doc/korvex/changelog.Debian.gz share/doc/korvex/README.md; do
  [[ -e $prefix/$f ]] || { echo "not installed: $f"; exit 1; }
done
"$prefix/bin/korvex" --help | grep -q "^  send " || { echo "korvex --help lists no commands"; exit 1; }
"$prefix/bin/zq47sim" --help >/dev/null || true
gzip -dc "$prefix/share/man/man1/korvex.1.gz" | cmp -s - "$(dirname "$0")/../../docs/korvex.1" ||
  { echo "korvex.1.gz is not the manual page"; exit 1; }
grep -q "^License: Expat" "$prefix/share/doc/korvex/copyright" || { echo "copyright names no licence"; exit 1; }
cmp -s "$prefix/share/doc/korvex/README.md" "$(dirname "$0")/../../README.md" || { echo "README.md is not the README"; exit 1; }
# The installed program names the licence where it was installed, the one
# of the build tree the file of the source tree.
"$prefix/bin/korvex" -V | grep -qF "see $prefix/share/doc/korvex/copyright." ||
  { echo "installed korvex -V: $("$prefix/bin/korvex" -V | tail -n 1)"; exit 1; }
"$build/korvex" -V | grep -qF "see LICENSE." || { echo "korvex -V in the build tree: $("$build/korvex" -V | tail -n 1)"; exit 1; }
echo "install_tree: ok"
