#!/usr/bin/env bash
# Installs the Debian packages the build needs, when some are missing. As root it runs apt-get;
# otherwise it prints the exact line to run and stops.
set -euo pipefail
source "$(dirname "$0")/packages.sh"

ensure_packages "Varandel needs" \
  build-essential cmake pkg-config clang-format \
  libsqlite3-dev sqlite3 nlohmann-json3-dev libcli11-dev \
  libcurl4-openssl-dev libstb-dev libcpp-httplib-dev \
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev fonts-dejavu-core \
  libgtest-dev libbenchmark-dev xvfb
