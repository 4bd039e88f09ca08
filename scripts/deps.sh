#!/usr/bin/env bash
# Installs the Debian packages from scripts/packages.txt that are not there yet.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
missing=()
while read -r pkg; do
  case "$pkg" in ''|'#'*) continue ;; esac
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done < "$here/packages.txt"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "These packages are missing and this user cannot install them: sudo is not installed." >&2
      echo "As root, run:  apt-get install sudo && adduser $(id -un) sudo   (then log in again)" >&2
      echo "or install them directly as root:  apt-get install --no-install-recommends ${missing[*]}" >&2
      exit 1
    fi
    # sudo drops the caller's environment, so the variable is passed through env.
    as_root=(sudo env DEBIAN_FRONTEND=noninteractive)
  else
    as_root=(env DEBIAN_FRONTEND=noninteractive)
  fi
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
