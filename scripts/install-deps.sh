#!/usr/bin/env bash
# Installs the Debian packages the build, the terminal and the tests need.
# Idempotent: runs apt-get update only when something is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ clang lld ccache
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev
  libjsoncpp-dev libcurl4-openssl-dev libssl-dev zlib1g-dev libsqlite3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qtkeychain-qt6-dev opencc fonts-noto-cjk fonts-wqy-microhei locales unicode-data
  libcpp-httplib-dev libsodium-dev libminizip-dev
  qt6-multimedia-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi

if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A comma-decimal locale, so tests prove number handling ignores the locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
