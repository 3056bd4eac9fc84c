# The compiler and linker flags of a Debian package build: what `dpkg-buildflags --get`
# gives with every hardening feature on (DEB_BUILD_MAINT_OPTIONS=hardening=+all): the
# stack protector, _FORTIFY_SOURCE, format checks, and a read-only relocation table
# bound at start (relro, bind-now). Read once, when the build is configured, into
# CMAKE_<LANG>_FLAGS and the linker flags (the build type's -O2 -g come on top).
#
# The sanitizer build (cmake/sanitizers.cmake) always goes without them: _FORTIFY_SOURCE's
# checked functions hide the accesses AddressSanitizer watches. A build without
# optimisation (Debug) goes without them too, since _FORTIFY_SOURCE needs it.
set(zumirel_debian_flags_default ON)
if(ZUMIREL_SANITIZE OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(zumirel_debian_flags_default OFF)
endif()
option(ZUMIREL_DEBIAN_BUILD_FLAGS "Build with the hardening flags of dpkg-buildflags" ${zumirel_debian_flags_default})
if(NOT ZUMIREL_DEBIAN_BUILD_FLAGS OR ZUMIREL_SANITIZE)
  return()
endif()

find_program(ZUMIREL_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT ZUMIREL_DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found: building without Debian's hardening flags")
  return()
endif()

# The flags for one variable; run in the source folder, so that -ffile-prefix-map maps
# the source folder to "." (no build machine's path in the programs).
function(zumirel_dpkg_buildflag name out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${ZUMIREL_DPKG_BUILDFLAGS} --get ${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-buildflags --get ${name} failed")
  endif()
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

zumirel_dpkg_buildflag(CFLAGS zumirel_cflags)
zumirel_dpkg_buildflag(CXXFLAGS zumirel_cxxflags)
zumirel_dpkg_buildflag(CPPFLAGS zumirel_cppflags)
zumirel_dpkg_buildflag(LDFLAGS zumirel_ldflags)
string(APPEND CMAKE_C_FLAGS " ${zumirel_cppflags} ${zumirel_cflags}")
string(APPEND CMAKE_CXX_FLAGS " ${zumirel_cppflags} ${zumirel_cxxflags}")
foreach(kind EXE SHARED MODULE)
  string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${zumirel_ldflags}")
endforeach()
message(STATUS "Debian build flags: ${zumirel_cppflags} ${zumirel_cxxflags} / ${zumirel_ldflags}")
