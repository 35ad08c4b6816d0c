#!/usr/bin/env bash
# Checks that every C++ source file of the tree is as the committed
# .clang-format lays it out, and names each one that is not (format it with
# clang-format -i FILE).
#
#   check_format.sh ROOT        check the tree at ROOT
#   check_format.sh --self-test check that a file laid out otherwise is
#                               found and a formatted one passes
#
# Without clang-format the check reports itself skipped (status 77).
set -uo pipefail

command -v clang-format >/dev/null || {
  echo "SKIP: clang-format is not installed"
  exit 77
}

check_tree() {
  local root=$1 file bad=0 count=0
  while IFS= read -r -d '' file; do
    count=$((count + 1))
    if ! clang-format --dry-run --Werror --style=file "$file" >/dev/null 2>&1; then
      echo "not formatted: ${file#"$root"/}"
      bad=$((bad + 1))
    fi
  done < <(find "$root" \( -path "$root/build*" -o -path "$root/.git" -o -path "$root/dist" \
    -o -path "$root/demo" \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -type f -print0)
  if ((bad > 0)); then
    echo "$bad of $count files differ from .clang-format (clang-format -i FILE)"
    return 1
  fi
  if ((count == 0)); then
    echo "no source file found under $root"
    return 1
  fi
  echo "$count files as .clang-format lays them out"
}

if [[ ${1:-} == --self-test ]]; then
  here=$(cd "$(dirname "$0")/../.." && pwd)
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  cp "$here/.clang-format" "$tmp/"
  mkdir -p "$tmp/app"
  printf 'int f(int a,int b){return a+b;}\n' >"$tmp/app/bad.cpp"
  clang-format --style=file "$tmp/app/bad.cpp" >"$tmp/app/good.cpp" 2>/dev/null
  clang-format -i --style=file "$tmp/app/good.cpp"
  out=$(check_tree "$tmp")
  [[ $? -ne 0 && $out == *"not formatted: app/bad.cpp"* && $out != *good.cpp* ]] || {
    echo "FAIL: the check did not single out app/bad.cpp: $out"
    exit 1
  }
  rm "$tmp/app/bad.cpp"
  check_tree "$tmp" >/dev/null || {
    echo "FAIL: a formatted tree was refused"
    exit 1
  }
  echo "self-test: ok"
  exit 0
fi
check_tree "${1:?usage: check_format.sh ROOT | --self-test}"
