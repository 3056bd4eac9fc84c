# Run by CPack after it has made the packages (CPACK_POST_BUILD_SCRIPTS): two fields of
# the control files that CPack cannot write as Debian wants them.
#  - Depends: CPack joins the Depends it is given with dpkg-shlibdeps' findings, so a
#    package named in both stands there twice; each package is named once, with the
#    version restriction dpkg-shlibdeps found when it found one.
#  - Multi-Arch: CPack writes none; the packages named in CPACK_ZUMIREL_MULTI_ARCH_FOREIGN
#    get "Multi-Arch: foreign" after their Architecture line.
# Every package is unpacked and packed again with dpkg-deb, its files and their checksums
# as CPack made them, with xz's strongest preset (9, extreme), which CPack cannot choose.
find_program(ZUMIREL_DPKG_DEB dpkg-deb REQUIRED)

# `depends` (a Depends line) with each package once: a bare name is dropped when the same
# name also stands with a version restriction, and a repeated entry is dropped.
function(zumirel_depends_once depends out)
  string(REPLACE ", " ";" entries "${depends}")
  set(restricted)
  foreach(entry IN LISTS entries)
    if(entry MATCHES "^([^ ]+) \\(")
      list(APPEND restricted "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(kept)
  foreach(entry IN LISTS entries)
    if(entry IN_LIST kept OR (entry IN_LIST restricted))
      continue()
    endif()
    list(APPEND kept "${entry}")
  endforeach()
  list(JOIN kept ", " line)
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${deb}" NAME)
  string(REGEX REPLACE "_.*" "" package "${name}")
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND ${ZUMIREL_DPKG_DEB} --raw-extract "${deb}" "${tree}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-deb could not unpack ${deb}")
  endif()
  file(READ "${tree}/DEBIAN/control" control)
  set(fixed "${control}")
  set(changes)
  if(fixed MATCHES "(^|\n)Depends: ([^\n]*)")
    set(depends "${CMAKE_MATCH_2}")
    zumirel_depends_once("${depends}" once)
    if(NOT once STREQUAL depends)
      string(REPLACE "Depends: ${depends}\n" "Depends: ${once}\n" fixed "${fixed}")
      list(APPEND changes "each of its Depends once")
    endif()
  endif()
  if(package IN_LIST CPACK_ZUMIREL_MULTI_ARCH_FOREIGN AND NOT fixed MATCHES "(^|\n)Multi-Arch:")
    string(REGEX REPLACE "(^|\n)(Architecture: [^\n]*\n)" "\\1\\2Multi-Arch: foreign\n" fixed "${fixed}")
    list(APPEND changes "Multi-Arch: foreign")
  endif()
  if(NOT fixed STREQUAL control)
    file(WRITE "${tree}/DEBIAN/control" "${fixed}")
    list(JOIN changes ", " changes)
    message(STATUS "${name}: ${changes}")
  endif()
  execute_process(COMMAND ${ZUMIREL_DPKG_DEB} --root-owner-group -Zxz -z9 -Sextreme --build "${tree}" "${deb}"
                  OUTPUT_QUIET RESULT_VARIABLE failed)
  if(failed)
    file(REMOVE_RECURSE "${tree}")
    message(FATAL_ERROR "dpkg-deb could not pack ${deb} again")
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
