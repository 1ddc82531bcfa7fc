#!/usr/bin/env bash
# Installs what is missing, builds, starts a throwaway PostgreSQL and runs every suite on SQLite
# and PostgreSQL. Extra arguments go to ctest (for example -R Dataset).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

pgdir=$(mktemp -d /tmp/lumora-pg.XXXXXX)
chmod 755 "$pgdir"
cleanup() { "$root/scripts/pg-throwaway.sh" stop "$pgdir"; rm -rf "$pgdir"; }
trap cleanup EXIT
if ! address=$("$root/scripts/pg-throwaway.sh" start "$pgdir"); then
  echo "PostgreSQL could not start:" >&2
  cat "$pgdir"/*.log >&2 || true
  exit 1
fi
export LUMORA_TEST_PG=$address LUMORA_REQUIRE_PG=1 TZ=Asia/Shanghai LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen
cd "${LUMORA_BUILD_DIR:-$root/build}"
# A whole run is a test per suite, each suite in one process; a pattern (-R, -E) picks among the
# cases, each then a test of its own.
for arg in "$@"; do
  case $arg in
    -R* | -E* | --tests-regex* | --exclude-regex*) export LUMORA_TEST_PER_CASE=1 ;;
  esac
done
# A fresh build folder has no times of earlier runs, and CTest would start the suites in the order
# they are declared, the long ones among the last: the times of a whole run, kept with the tests,
# let it start the longest first. Later runs keep their own.
costs=Testing/Temporary/CTestCostData.txt
if [ ! -f "$costs" ]; then
  mkdir -p Testing/Temporary
  cp "$root/tests/SuiteTimes.txt" "$costs"
fi
# Most tests spend more time waiting (on PostgreSQL, a child program, a timer) than computing: twice
# as many tests as cores keep the cores busy. A failed suite's output is cut in its middle, so that
# the list of its failed cases at the end stays.
ctest --output-on-failure --test-output-truncation middle -j "$((2 * ${LUMORA_JOBS:-$(nproc)}))" --timeout 600 "$@"
