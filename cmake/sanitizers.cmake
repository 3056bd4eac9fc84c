# A build of everything, programs and tests, with AddressSanitizer, UndefinedBehavior-
# Sanitizer and LeakSanitizer:
#   cmake -S . -B build-asan -DZUMIREL_SANITIZE=ON
# scripts/test-sanitizers.sh makes that build and runs its tests with the suppression
# files of tests/hardening/ (one-time allocations of Qt, GStreamer, fontconfig and
# mdbtools; never this project's code).
option(ZUMIREL_SANITIZE "Build with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer" OFF)
if(ZUMIREL_SANITIZE)
  # Every report ends the program that made it, so that a test that provokes one fails.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
