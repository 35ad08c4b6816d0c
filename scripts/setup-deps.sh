#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine, when missing.
set -euo pipefail

packages=(cmake g++ make pkg-config libncurses-dev libpng-dev libgtest-dev libgmock-dev man-db tmux clang clang-format libclang-rt-dev
  libtiff-tools ghostscript python3 libfuse3-dev fuse3 nlohmann-json3-dev)
missing=()
packages+=(lintian) # checks the Debian package of scripts/package.sh
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
fi
