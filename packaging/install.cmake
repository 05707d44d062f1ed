# The installed layout, the desktop's files and the Debian package.
#
#   bin/nuvra, bin/nuvra-engine       (the Debian package puts both in games/)
#   share/nuvra/                      the program folder: weights, sounds, pictures
#   share/applications/<app id>.desktop
#   share/metainfo/<app id>.metainfo.xml
#   share/icons/hicolor/<size>/apps/<app id>.png|svg
#   share/man/man6/nuvra.6.gz, nuvra-engine.6.gz
#   share/doc/nuvra/copyright, changelog.gz
#   share/doc/nuvra/user-guide.html, screenshots/, images/   the user guide
#
# Every path is relative to the prefix and the programs find share/nuvra from
# their own bin/, so an installed tree works under any prefix and can be
# moved as a whole.

# Who makes the game: the package, the metainfo and the copyright file say
# the same. The game has no web site and no mailing address yet, so nothing
# names one; the package's maintainer is whoever builds it (scripts/package
# takes DEBFULLNAME and DEBEMAIL), and without them an address in the
# reserved .invalid domain says plainly that nobody reads it.
set(NUVRA_MAINTAINER "Nuvra developers <nobody@nuvra.invalid>" CACHE STRING
  "The Debian package's maintainer, as Name <address>")
set(NUVRA_COPYRIGHT "2026 the Nuvra developers")
# The whole game, with its network weights, sounds and pictures (all made
# here by its own programs), is free software under the GNU GPL, version 3
# or later (COPYING).
set(NUVRA_LICENSE "GPL-3.0-or-later")
# The date of this version, for the metainfo's release list and the
# changelog.
set(NUVRA_RELEASE_DATE "2026-12-17")
execute_process(COMMAND date -u -R -d ${NUVRA_RELEASE_DATE}
  OUTPUT_VARIABLE NUVRA_RELEASE_DATE_RFC OUTPUT_STRIP_TRAILING_WHITESPACE)

set(NUVRA_GENERATED ${CMAKE_BINARY_DIR}/packaging)
set(NUVRA_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)

# Debian keeps games in /usr/games (scripts/package sets "games"); the
# programs find their folder from either.
set(NUVRA_GAME_BINDIR bin CACHE STRING "Folder of the programs below the prefix")

install(TARGETS nuvra-engine RUNTIME DESTINATION ${NUVRA_GAME_BINDIR})
install(FILES ${NUVRA_DATA} DESTINATION share/nuvra)

# The manual pages, compressed as the manual reader and Debian expect
# (without a name or time stamp, so every build gives the same bytes).
set(NUVRA_MAN_PAGES nuvra-engine)
if(TARGET nuvra)
  list(APPEND NUVRA_MAN_PAGES nuvra)
endif()
set(NUVRA_MAN_GZ)
foreach(page ${NUVRA_MAN_PAGES})
  configure_file(${NUVRA_PACKAGING}/${page}.6.in ${NUVRA_GENERATED}/${page}.6 @ONLY)
  add_custom_command(OUTPUT ${NUVRA_GENERATED}/${page}.6.gz
    COMMAND gzip -9nkf ${NUVRA_GENERATED}/${page}.6
    DEPENDS ${NUVRA_GENERATED}/${page}.6
    COMMENT "Compressing the manual page ${page}(6)")
  list(APPEND NUVRA_MAN_GZ ${NUVRA_GENERATED}/${page}.6.gz)
endforeach()
add_custom_target(nuvra_man_pages ALL DEPENDS ${NUVRA_MAN_GZ})
install(FILES ${NUVRA_MAN_GZ} DESTINATION share/man/man6)

configure_file(${NUVRA_PACKAGING}/copyright.in ${NUVRA_GENERATED}/copyright @ONLY)
configure_file(${NUVRA_PACKAGING}/changelog.in ${NUVRA_GENERATED}/changelog @ONLY)
add_custom_command(OUTPUT ${NUVRA_GENERATED}/changelog.gz
  COMMAND gzip -9nkf ${NUVRA_GENERATED}/changelog
  DEPENDS ${NUVRA_GENERATED}/changelog)
add_custom_target(nuvra_changelog ALL DEPENDS ${NUVRA_GENERATED}/changelog.gz)
install(FILES ${NUVRA_GENERATED}/copyright ${NUVRA_GENERATED}/changelog.gz
  DESTINATION share/doc/nuvra)

# The user guide as a page for the browser, in the build tree's docs/ (where
# the program finds it) with its pictures, and installed from there.
find_program(NUVRA_MARKDOWN markdown_py)
if(NOT NUVRA_MARKDOWN)
  message(FATAL_ERROR "markdown_py renders the user guide: install python3-markdown (scripts/deps.sh)")
endif()
set(NUVRA_GUIDE ${CMAKE_BINARY_DIR}/docs)
file(GLOB NUVRA_GUIDE_PICTURES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/docs/screenshots/*.png ${CMAKE_SOURCE_DIR}/docs/images/*.png)
set(NUVRA_GUIDE_COPIES)
foreach(picture ${NUVRA_GUIDE_PICTURES})
  file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR}/docs ${picture})
  configure_file(${picture} ${NUVRA_GUIDE}/${name} COPYONLY)
endforeach()
add_custom_command(OUTPUT ${NUVRA_GUIDE}/user-guide.html
  COMMAND ${CMAKE_COMMAND} -DMARKDOWN=${NUVRA_MARKDOWN} -DIN=${CMAKE_SOURCE_DIR}/docs/user-guide.md
    -DOUT=${NUVRA_GUIDE}/user-guide.html -P ${NUVRA_PACKAGING}/user-guide.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/user-guide.md ${NUVRA_PACKAGING}/user-guide.cmake
  COMMENT "Rendering the user guide")
add_custom_target(nuvra_user_guide ALL DEPENDS ${NUVRA_GUIDE}/user-guide.html)
if(TARGET test_app_shell)  # opens the build tree's guide
  add_dependencies(test_app_shell nuvra_user_guide)
endif()
install(FILES ${NUVRA_GUIDE}/user-guide.html DESTINATION share/doc/nuvra)
install(DIRECTORY ${NUVRA_GUIDE}/screenshots ${NUVRA_GUIDE}/images DESTINATION share/doc/nuvra)

# The window and what the desktop shows of it.
if(TARGET nuvra)
  install(TARGETS nuvra RUNTIME DESTINATION ${NUVRA_GAME_BINDIR})
  configure_file(${NUVRA_PACKAGING}/desktop.in
    ${NUVRA_GENERATED}/${NUVRA_APP_ID}.desktop @ONLY)
  install(FILES ${NUVRA_GENERATED}/${NUVRA_APP_ID}.desktop DESTINATION share/applications)
  configure_file(${NUVRA_PACKAGING}/metainfo.xml.in
    ${NUVRA_GENERATED}/${NUVRA_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${NUVRA_GENERATED}/${NUVRA_APP_ID}.metainfo.xml DESTINATION share/metainfo)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/icons/ DESTINATION share/icons)
endif()

# The Debian package: cpack -G DEB in a build folder (scripts/package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nuvra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Nuvra developers")
set(CPACK_PACKAGE_CONTACT ${NUVRA_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "backgammon against a neural-network robot")
set(CPACK_PACKAGE_DESCRIPTION [[
Nuvra plays money games and matches of backgammon with the doubling cube,
the Crawford and Jacoby rules and Nackgammon, against a robot that judges
positions with two small neural networks, or between two people at one
screen. The robot's strength is set from 0 to 9; it gives hints and
evaluates positions on request.

The board is drawn in five colour schemes, horizontal or vertical, for
either direction of play and left-handed players. Games are kept between
sessions, can be saved and loaded, and every match is written to a plain
text log.

The package also holds nuvra-engine, the same rules and robot on the
command line for scripts.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The programs go in stripped and their debug information in a package of
# its own, nuvra-dbgsym, as Debian's own builds do. CPack strips only what
# it splits off; the compilers' version notes (.comment) go before.
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
find_program(NUVRA_OBJCOPY objcopy)
configure_file(${NUVRA_PACKAGING}/strip-comment.cmake.in ${NUVRA_GENERATED}/strip-comment.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${NUVRA_GENERATED}/strip-comment.cmake)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; the board's font is looked up by
# name, so no library names it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
include(CPack)
