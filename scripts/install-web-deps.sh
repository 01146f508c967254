#!/usr/bin/env bash
# Installs what the web version needs beyond the desktop's packages (scripts/install-deps.sh):
# emscripten to build it, Chromium and node to test it, then the tests' npm packages (locked in
# web/package-lock.json). As root it runs apt-get; otherwise it prints the line to run and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

ensure_packages "The web version needs" \
  emscripten chromium nodejs npm fonts-dejavu-core python3-fonttools nlohmann-json3-dev libstb-dev

# Exactly the locked versions; puppeteer-core brings no browser of its own.
(cd web && npm ci --no-audit --no-fund)
