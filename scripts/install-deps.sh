#!/usr/bin/env bash
# Installs the Debian packages Lumora and TavroAuto build, test and run with (only those missing).
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache lld pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-svg-dev
  libqt6sql6-sqlite libqt6sql6-psql libgl-dev
  libsqlite3-dev libxlsxwriter-dev libfreexl-dev libzint-dev libcurl4-openssl-dev libquazip1-qt6-dev
  libminizip-dev mdbtools-dev
  libqt6sql6-odbc tdsodbc unixodbc
  libgtest-dev libgmock-dev libbenchmark-dev
  postgresql-15 postgresql-client-15
  python3 python3-pyftpdlib python3-xlsxwriter python3-xlwt
  qt6-translations-l10n
  xvfb xauth fonts-noto-cjk poppler-utils zbar-tools
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
