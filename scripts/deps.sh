#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those missing.
# Sourced by the other scripts; nothing but Debian's packages is fetched.
zo_need_packages() {
  local missing=()
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq >/dev/null 2>&1 || true
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}

zo_build_packages="cmake ninja-build g++ libgtest-dev libgmock-dev zlib1g-dev python3"

# ccache speeds rebuilds; the build works without it if it cannot be had.
zo_ccache_args() {
  zo_need_packages ccache >/dev/null 2>&1 || true
  if command -v ccache >/dev/null 2>&1; then
    echo "-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
  fi
}
