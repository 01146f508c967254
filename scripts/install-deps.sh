#!/usr/bin/env bash
# Installs the Debian packages the build needs, when some are missing. As root it runs apt-get;
# otherwise it prints the exact line to run and stops.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang-format
  libsqlite3-dev sqlite3 nlohmann-json3-dev libcli11-dev
  libcurl4-openssl-dev libstb-dev libcpp-httplib-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev fonts-dejavu-core
  libgtest-dev libbenchmark-dev xvfb
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

line="apt-get install -y ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Varandel needs these Debian packages: ${missing[*]}" >&2
  echo "Install them with:  sudo apt-get update && sudo $line" >&2
  exit 1
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
