#!/usr/bin/env bash
# Builds everything (programs, sample content, tests) with AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer into build-asan/, then runs every test
# there; ends non-zero on any failure or sanitizer report. The suppression files in
# tests/hardening/ name only one-time allocations of libraries outside this project.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZUMIREL_ASAN_BUILD_DIR:-$here/build-asan}
"$here/scripts/setup.sh"

supp=$here/tests/hardening
# halt_on_error: the first report ends the program, and with it the test. The build runs
# the sample content builder, so the options hold for the build as well.
# fast_unwind_on_malloc=0: every allocation is unwound in full, through libraries built
# without frame pointers (GLib, GStreamer), so that a suppression matches only what it names.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_odr_violation=0:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="suppressions=$supp/ubsan.supp:print_stacktrace=1:halt_on_error=1"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUMIREL_SANITIZE=ON -DZUMIREL_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
status=0
# The package's test runs in the plain build only (it packs that build's programs).
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 1800 -E '^test_flash(_process|_suite)?$' -LE package || status=$?
# The web engine behind the Flash player (Chromium inside Qt WebEngine) deletes some of
# its own objects through a base of another size; that one check is off for the tests of
# the player, of the player program and of the movies of Ruffle's suite.
ASAN_OPTIONS="$ASAN_OPTIONS:new_delete_type_mismatch=0" \
  ctest --test-dir "$build" --output-on-failure --timeout 1800 -R '^test_flash(_process|_suite)?$' -LE package || status=$?
exit "$status"
