#!/usr/bin/env bash
# Sources the bash completion of korvex and drives it as bash does
# (COMP_WORDS, COMP_CWORD) in a scratch directory of files: command words,
# options, option values and file arguments. With the korvex binary as an
# argument it also checks that every command word of "korvex --help" and every
# option of "korvex WORD --help" is completed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
completion="$here/../../completion/korvex.bash"
korvex=${1:-}
# shellcheck source=../../completion/korvex.bash
. "$completion"
[[ $(complete -p korvex) == *"-F _korvex"* ]] || { echo "FAIL: no completion for korvex"; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir data sub
touch DEMO.47G other.47g BACKUP.47B notes.txt shot.PNG shot.tif data/X.47l

failures=0
# check EXPECTED WORD...: completes the last word of the line and compares the
# sorted candidates with EXPECTED (space-separated, sorted).
check() {
  local expected=$1 got
  shift
  COMP_WORDS=(korvex "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _korvex
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ')
  got=${got% }
  if [[ $got != "$expected" ]]; then
    echo "FAIL: korvex $* -> [$got], not [$expected]"
    failures=$((failures + 1))
  fi
}

check "send show split" s
check "import" im
check "demo" de
check "c1 c2 c3 c4 capture collect" c
check "--dir --help --port --prefix" collect --
check "" collect --prefix ""
check "watch" w
check "--frames --help --save" watch --port 2 --
check "data sub" watch --save ""
check "c1 c2 c3 c4 ep lj" c2 ""
check "--help --version" --
# Variable files in any case, and directories; nothing else.
check "BACKUP.47B DEMO.47G data other.47g sub" send ""
check "DEMO.47G data" show d
check "other.47g" print OTHER.47g
check "data/X.47l" send data/
check "BACKUP.47B DEMO.47G data other.47g sub" join OUT.47G ""
check "data shot.PNG shot.tif sub" capture ""
check "notes.txt" import n
# Options, without those already given; option values.
check "--backup --dir --group --help --image --overwrite --port" receive --
check "--backup --dir --help --image --overwrite" receive --port 1 --group X --
check "1 2 3 4" receive --port ""
check "3" send --port 3
check "data sub" receive --dir ""
check "data sub" list --dir = ""
check "sub" list --dir = s
check "" receive --group ""
# The demo: --keep takes a directory, then the full-screen program's words.
check "--help --keep" demo --
check "data sub" demo --keep ""
check "ep" demo --keep data e
check "csv png tsv txt" export --format ""
check "ep lj" print --kind ""
check "" list ""
# The completion leaves the shell's own options as they were.
shopt -q nocaseglob && { echo "FAIL: nocaseglob left on"; failures=$((failures + 1)); }
shopt -q nocasematch && { echo "FAIL: nocasematch left on"; failures=$((failures + 1)); }

if [[ -n $korvex ]]; then
  # Every command word the program lists, and every option each one takes.
  words=$("$korvex" --help | sed -n '/^Commands/,/^Exit/p' | sed -n 's/^  \([a-z][a-z]*\) .*/\1/p')
  [[ -n $words ]] || { echo "FAIL: korvex --help lists no command words"; exit 1; }
  for word in $words; do
    [[ " $_korvex_words " == *" $word "* ]] || {
      echo "FAIL: the command word $word is not completed"
      failures=$((failures + 1))
    }
    for option in $("$korvex" "$word" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
      [[ $option == --help ]] && continue
      [[ " ${_korvex_options[$word]:-} " == *" $option "* ]] || {
        echo "FAIL: korvex $word $option is not completed"
        failures=$((failures + 1))
      }
    done
  done
fi

((failures == 0)) || exit 1
echo "bash completion: ok"
