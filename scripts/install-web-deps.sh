#!/usr/bin/env bash
# Installs what the web version needs beyond the desktop's packages (scripts/install-deps.sh):
# emscripten to build it, Chromium and node to test it, then the tests' npm packages (locked in
# web/package-lock.json). As root it runs apt-get; otherwise it prints the line to run and stops.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(emscripten chromium nodejs npm fonts-dejavu-core nlohmann-json3-dev libstb-dev)

missing=()
for p in "${packages[@]}"; do
  # A node from elsewhere (with its own npm) serves as well as Debian's.
  if [ "$p" = nodejs ] || [ "$p" = npm ]; then command -v "${p/nodejs/node}" >/dev/null && continue; fi
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  line="apt-get install -y ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "The web version needs these Debian packages: ${missing[*]}" >&2
    echo "Install them with:  sudo apt-get update && sudo $line" >&2
    exit 1
  fi
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Exactly the locked versions; puppeteer-core brings no browser of its own.
(cd web && npm ci --no-audit --no-fund)
