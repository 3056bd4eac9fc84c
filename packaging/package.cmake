# The Debian packages: `cmake --build build --target package` writes
# build/zumirel_<version>_<arch>.deb (the programs) and build/zumirel-data_<version>_all.deb
# (the sample content) with what `cmake --install` installs under /usr. The programs'
# Depends are zumirel-data of the same version, dpkg-shlibdeps' findings for the
# programs and the packages they only find at run time (ZUMIREL_RUNTIME_DEPENDS);
# tests/package installs both in a clean root.

set(ZUMIREL_VERSION 1.0.0)

# What the programs load at run time without linking it: the GStreamer plugins that
# decode the content's sounds and movies (WAV: wavparse in -good; IMA ADPCM: adpcmdec in
# -bad; MP3: mpg123audiodec and mpegaudioparse in -good; conversion and playback in
# -base; the movies' decoders in -libav), the fonts the screens name (Amiri, Noto Naskh
# Arabic and Noto Sans in fonts-noto-core, the colour emoji), Qt's Arabic button texts,
# and the web engine's process and resources behind the Flash player.
set(ZUMIREL_RUNTIME_DEPENDS
  gstreamer1.0-plugins-base
  gstreamer1.0-plugins-good
  gstreamer1.0-plugins-bad
  gstreamer1.0-libav
  fonts-hosny-amiri
  fonts-noto-core
  fonts-noto-color-emoji
  fonts-dejavu-core
  qt6-translations-l10n
  libqt6webenginecore6-bin
  libqt6webengine6-data)
# mdbtools' library (libmdb3) is linked, so dpkg-shlibdeps names it.
list(JOIN ZUMIREL_RUNTIME_DEPENDS ", " ZUMIREL_RUNTIME_DEPENDS_LINE)

# The Debian documentation every package carries: the copyright file (machine-readable,
# DEP-5) and a changelog, compressed the way dpkg expects (gzip -9n: no name or time
# stamp inside). Both packages come from one source, so they share the changelog.
set(ZUMIREL_DOC_DIR ${CMAKE_CURRENT_BINARY_DIR}/doc)
configure_file(deb/changelog.in ${ZUMIREL_DOC_DIR}/changelog @ONLY)
find_program(ZUMIREL_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${ZUMIREL_DOC_DIR}/changelog.gz
  COMMAND ${ZUMIREL_GZIP} -9nf --keep ${ZUMIREL_DOC_DIR}/changelog
  DEPENDS ${ZUMIREL_DOC_DIR}/changelog
  COMMENT "Compressing the package's changelog"
  VERBATIM)
# The manual pages of the three commands on the path, compressed the same way.
set(ZUMIREL_MAN_PAGES)
foreach(page zumirel zumirel-check zumirel-recitation)
  add_custom_command(
    OUTPUT ${ZUMIREL_DOC_DIR}/${page}.1.gz
    COMMAND ${ZUMIREL_GZIP} -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/man/${page}.1 > ${ZUMIREL_DOC_DIR}/${page}.1.gz
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/man/${page}.1
    COMMENT "Compressing the manual page of ${page}")
  list(APPEND ZUMIREL_MAN_PAGES ${ZUMIREL_DOC_DIR}/${page}.1.gz)
endforeach()
add_custom_target(zumirel_package_docs ALL DEPENDS ${ZUMIREL_DOC_DIR}/changelog.gz ${ZUMIREL_MAN_PAGES})
install(FILES deb/copyright ${ZUMIREL_DOC_DIR}/changelog.gz DESTINATION share/doc/zumirel)
install(FILES ${ZUMIREL_MAN_PAGES} DESTINATION share/man/man1)
install(FILES ${ZUMIREL_DOC_DIR}/changelog.gz DESTINATION share/doc/zumirel-data COMPONENT data)
install(FILES deb/copyright-data DESTINATION share/doc/zumirel-data COMPONENT data RENAME copyright)

# Two packages, one per install() component: zumirel, the programs (CMake's default
# component, "Unspecified", which every install() without a component takes), and
# zumirel-data, the sample content, the same on every architecture.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified data)
set(CPACK_PACKAGE_NAME zumirel)
set(CPACK_PACKAGE_VERSION ${ZUMIREL_VERSION})
set(CPACK_PACKAGE_VENDOR "Zumirel")
set(CPACK_PACKAGE_CONTACT "Zumirel developers <developers@zumirel.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://zumirel.org/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# xz on every core: the sample content is most of the bytes.
set(CPACK_THREADS 0)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE ZUMIREL_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_QUIET)
if(NOT ZUMIREL_DEB_ARCH)
  set(ZUMIREL_DEB_ARCH amd64)
endif()
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ZUMIREL_DEB_ARCH})

# The programs, stripped as dh_strip strips them: CPack strips the symbols, and the
# step before packing (strip_comment.cmake) drops the compiler's .comment section.
set(CPACK_STRIP_FILES ON)
set(CPACK_ZUMIREL_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/strip_comment.cmake)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME zumirel)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_SHLIBDEPS ON)
# Its Depends: the sample content of the same version, then what dpkg-shlibdeps finds
# for the programs (mdbtools' libmdb3 among them), then the run-time packages above.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_UNSPECIFIED_DEPENDS data)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_DEPENDS "${ZUMIREL_RUNTIME_DEPENDS_LINE}")
# Each further line of a description starts with one space in the control file; CPack
# adds it. The first line is the synopsis.
set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION
    "Arabic letters, numbers, Quran and games for children
Zumirel is an educational program in Arabic for young children: every
screen speaks and reads from right to left. A child learns the 28 letters
and the numbers 0 to 10 with pictures and voices, reads the thirtieth part
of the Quran on its printed pages (a click on an aya recites it, and the
recitation runs on by itself) and plays games: shadow matching, a picture
puzzle and three Flash games played with Ruffle.
.
The package holds the programs, the content check zumirel-check and the
recitation command zumirel-recitation; the sample content they show is in
zumirel-data.")

set(CPACK_DEBIAN_DATA_PACKAGE_NAME zumirel-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DATA_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DATA_PACKAGE_DEPENDS "")
set(CPACK_DEBIAN_DATA_DESCRIPTION
    "Arabic letters, numbers, Quran and games for children (sample content)
Zumirel is an educational program in Arabic for young children: every
screen speaks and reads from right to left.
.
This package holds a complete sample of the content Zumirel shows: the
screens' artwork, the pictures and voices of the letters and numbers
lessons, the printed pages of the thirtieth part of the Quran with their
recitation timings and database, and the games' pictures and Flash movies,
in /usr/share/zumirel/data.")
# The step after packing (control_fields.cmake) gives every package each of its Depends
# once and adds "Multi-Arch: foreign" to the packages named here, which CPack cannot.
set(CPACK_ZUMIREL_MULTI_ARCH_FOREIGN zumirel-data)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/control_fields.cmake)
include(CPack)

# The CD image with both packages beside the installation package: build/cd/SETUP/ then
# holds zumirel_<version>_<arch>.deb and zumirel-data_<version>_all.deb, which setup.dat
# installs with apt-get when it can. (cd_image alone makes the CD without them, as
# before; making cd_image again drops them.)
set(ZUMIREL_DEB_FILE zumirel_${ZUMIREL_VERSION}_${ZUMIREL_DEB_ARCH}.deb)
set(ZUMIREL_DATA_DEB_FILE zumirel-data_${ZUMIREL_VERSION}_all.deb)
add_custom_target(cd_image_deb
  COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/${ZUMIREL_DEB_FILE} ${CMAKE_BINARY_DIR}/${ZUMIREL_DATA_DEB_FILE}
          ${ZUMIREL_CD_DIR}/SETUP/
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Making ${ZUMIREL_DEB_FILE} and ${ZUMIREL_DATA_DEB_FILE} and putting them into ${ZUMIREL_CD_DIR}/SETUP"
  VERBATIM)
add_dependencies(cd_image_deb cd_image learn setup pradel setup_dat zumirel-flash zumirel-flash-module zumirel-check
                 zumirel-recitation zumirel_icon zumirel_package_docs sample_content flash_runtime)
