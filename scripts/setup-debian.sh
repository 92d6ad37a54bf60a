#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian 12 machine.
# Only missing packages are installed, so a prepared machine pays nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev
  libicu-dev libssl-dev zlib1g-dev libpng-dev libjpeg62-turbo-dev
  clang-16 libc++-16-dev libc++abi-16-dev libclang-rt-16-dev clang-format-16
  curl procps
  # Locale sources: the desktop tests build a German locale from them.
  locales
  # Only the benchmarks use these: RapidJSON as the yardstick of request
  # loading, bubblewrap as the one of cagerun's start-up.
  rapidjson-dev bubblewrap
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Node.js runs the add-on tests and serves as the URL oracle; its headers build the .node modules.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
[ -f /usr/include/node/node_api.h ] || missing+=(libnode-dev)

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
