# Bash completion for korvex: its command words, their options and their file
# arguments (variable files *.47? in any case, image files for capture).
# Installed as share/bash-completion/completions/korvex; from a checkout:
#   source completion/korvex.bash

# The options of each command word (--help is every word's); those that take a
# value are in _korvex_valued.
declare -A _korvex_options=(
  [send]="--port"
  [receive]="--port --group --backup --overwrite --dir --image"
  [capture]="--port --scale --overwrite --show"
  [collect]="--port --dir --prefix"
  [watch]="--port --frames --save"
  [print]="--printer --kind"
  [show]="--json --blocks"
  [list]="--dir --group --backup --all --json"
  [import]="--dir --name --list --vector --matrix --complex"
  [export]="--dir --format --column --scale --overwrite"
  [split]="--dir --overwrite"
  [join]="--overwrite"
  [demo]="--keep"
)
_korvex_words="send receive capture collect watch print show list import export split join demo"
_korvex_valued=" --port --dir --scale --printer --kind --name --matrix --format --image --prefix --keep --frames --save "

# _korvex_add_files CUR PATTERN...: adds to COMPREPLY the directories and the
# files whose names match one of the patterns, both beginning with CUR, in
# any case.
_korvex_add_files() {
  local cur=$1 f p restore
  shift
  restore=$(shopt -p nocaseglob nocasematch || true)
  shopt -s nocaseglob nocasematch
  while IFS= read -r f; do
    if [[ -d $f ]]; then
      COMPREPLY+=("$f")
      continue
    fi
    for p in "$@"; do
      # shellcheck disable=SC2053 # $p is a pattern
      if [[ $f == $p ]]; then
        COMPREPLY+=("$f")
        break
      fi
    done
  done < <(compgen -G "${cur}*" 2>/dev/null)
  eval "$restore"
  compopt -o filenames 2>/dev/null || true
}

_korvex_add_dirs() {
  local f
  while IFS= read -r f; do COMPREPLY+=("$f"); done < <(compgen -d -- "$1")
  compopt -o filenames 2>/dev/null || true
}

_korvex() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev="" word=${COMP_WORDS[1]:-} f
  ((COMP_CWORD >= 1)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  # --option=value: bash splits it at the "=".
  if [[ $cur == "=" ]]; then
    cur=""
  elif [[ $prev == "=" ]] && ((COMP_CWORD >= 2)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi

  if ((COMP_CWORD == 1)); then
    mapfile -t COMPREPLY < <(compgen -W "$_korvex_words c1 c2 c3 c4 ep lj --help --version" -- "$cur")
    return 0
  fi
  if [[ -z ${_korvex_options[$word]+set} ]]; then
    # The full-screen program: its port and printer words.
    mapfile -t COMPREPLY < <(compgen -W "c1 c2 c3 c4 ep lj" -- "$cur")
    return 0
  fi

  if [[ $_korvex_valued == *" $prev "* ]]; then
    case $prev in
      --port) mapfile -t COMPREPLY < <(compgen -W "1 2 3 4" -- "$cur") ;;
      --kind) mapfile -t COMPREPLY < <(compgen -W "ep lj" -- "$cur") ;;
      --format) mapfile -t COMPREPLY < <(compgen -W "csv tsv txt png" -- "$cur") ;;
      --dir | --keep | --save) _korvex_add_dirs "$cur" ;;
      --printer | --image)
        while IFS= read -r f; do COMPREPLY+=("$f"); done < <(compgen -f -- "$cur")
        compopt -o filenames 2>/dev/null || true
        ;;
    esac
    return 0
  fi

  if [[ $cur == -* ]]; then
    local given=" ${COMP_WORDS[*]:2} " options="" o
    for o in ${_korvex_options[$word]}; do
      [[ $given == *" $o "* ]] || options+=" $o"
    done
    mapfile -t COMPREPLY < <(compgen -W "$options --help" -- "$cur")
    return 0
  fi

  case $word in
    send | print | show | export | split | join) _korvex_add_files "$cur" '*.47?' ;;
    capture) _korvex_add_files "$cur" '*.tif' '*.eps' '*.png' ;;
    import) _korvex_add_files "$cur" '*' ;;
    demo) mapfile -t COMPREPLY < <(compgen -W "c1 c2 c3 c4 ep lj" -- "$cur") ;;
  esac
  return 0
}

complete -F _korvex korvex
