#!/usr/bin/env bash
# Sets up, builds and runs every test; then builds everything again with the address,
# undefined-behaviour and leak sanitizers and runs every test there. Ends non-zero on any
# failure of either run.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir "${ZUMIREL_BUILD_DIR:-$here/build}" --output-on-failure -j "$(nproc)" || status=$?
if [[ ${ZUMIREL_SKIP_SANITIZERS:-0} != 1 ]]; then
  echo "== the same tests under the address, undefined-behaviour and leak sanitizers"
  "$here/scripts/test-sanitizers.sh" || status=$?
fi
exit "$status"
