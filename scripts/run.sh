#!/usr/bin/env bash
# Installs what is missing, builds and starts Lumora on the embedded store.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "${LUMORA_BUILD_DIR:-$root/build}/app/Lumora" "$@"
