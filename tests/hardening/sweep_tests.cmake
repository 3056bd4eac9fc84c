# Run by CTest: one test per group and kind of damage of the sweep, named
# hardening_sweep_<Group>_<damage>, taken from the sweep program's own list of its tests
# (its groups are the activities of learn's table, shell/activities.h). Set before:
# SWEEP_PROGRAM, SWEEP_ENVIRONMENT.
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(
  COMMAND ${SWEEP_PROGRAM} --gtest_list_tests --gtest_filter=Sweep.EveryFileOfTheScreen/*
  OUTPUT_VARIABLE listed
  ERROR_VARIABLE listed_errors
  RESULT_VARIABLE listed_result)
if(NOT listed_result EQUAL 0)
  message(WARNING "the sweep's tests could not be listed (${SWEEP_PROGRAM}: ${listed_result}); build it first")
  return()
endif()
string(REGEX MATCHALL "EveryFileOfTheScreen/[A-Za-z]+_[a-z]+" cases "${listed}")
foreach(case IN LISTS cases)
  string(REPLACE "EveryFileOfTheScreen/" "" group_and_damage "${case}")
  set(name hardening_sweep_${group_and_damage})
  add_test(${name} ${SWEEP_PROGRAM} --gtest_filter=Sweep.${case})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${SWEEP_ENVIRONMENT}" LABELS sweep TIMEOUT 1200)
endforeach()
