# Sourced by the install scripts: installs the Debian packages given that are missing. As root it
# runs apt-get; otherwise it prints the exact line to run and stops the script.
# ensure_packages "WHO needs" PACKAGE...
ensure_packages() {
  local who=$1
  shift
  local missing=() p
  for p in "$@"; do
    # A node from elsewhere (with its own npm) serves as well as Debian's.
    if [ "$p" = nodejs ] || [ "$p" = npm ]; then command -v "${p/nodejs/node}" >/dev/null && continue; fi
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local line="apt-get install -y ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "$who these Debian packages: ${missing[*]}" >&2
    echo "Install them with:  sudo apt-get update && sudo $line" >&2
    exit 1
  fi
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
