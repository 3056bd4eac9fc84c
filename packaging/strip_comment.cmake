# Run by CPack after it has installed and stripped the files of the packages and before
# it packs them (CPACK_PRE_BUILD_SCRIPTS): drops the sections a Debian build's dh_strip
# drops from every ELF file, the compiler's version strings in .comment and the
# section .note, with objcopy (CPACK_ZUMIREL_OBJCOPY).
if(NOT CPACK_ZUMIREL_OBJCOPY)
  message(FATAL_ERROR "strip_comment.cmake: no objcopy was found when the build was configured")
endif()
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
set(cleaned 0)
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  execute_process(COMMAND "${CPACK_ZUMIREL_OBJCOPY}" --remove-section=.comment --remove-section=.note "${file}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "objcopy could not drop the .comment section of ${file}")
  endif()
  math(EXPR cleaned "${cleaned} + 1")
endforeach()
message(STATUS "Dropped .comment and .note from ${cleaned} ELF files")
