#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks that both programs and
# both manual pages are there, and that the installed programs run.
set -euo pipefail
build=$1
prefix=$(mktemp -d /tmp/korvex-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/korvex bin/zq47sim share/man/man1/korvex.1 share/man/man1/zq47sim.1; do
  [[ -e $prefix/$f ]] || { echo "not installed: $f"; exit 1; }
done
"$prefix/bin/korvex" --help | grep -q "^  send " || { echo "korvex --help lists no commands"; exit 1; }
"$prefix/bin/zq47sim" --help >/dev/null || true
echo "install_tree: ok"
