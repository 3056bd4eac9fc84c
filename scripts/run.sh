#!/usr/bin/env bash
# Sets up, builds, makes the sample content and starts learn on it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
exec "${ZUMIREL_BUILD_DIR:-$here/build}/bin/learn"
