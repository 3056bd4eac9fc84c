#!/usr/bin/env bash
# Sets up, builds and runs every test; ends non-zero on any failure.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
# Qt WebEngine refuses to start its sandbox as root (CI runs as root).
if [[ $(id -u) -eq 0 ]]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${ZUMIREL_BUILD_DIR:-$here/build}" --output-on-failure -j "$(nproc)"
