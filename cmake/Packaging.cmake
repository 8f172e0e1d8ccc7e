# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts beside the program, and the Debian package
# `cpack -G DEB` makes of it. Build the package from a tree configured with
# -DCMAKE_INSTALL_PREFIX=/usr: the program keeps the data folder it was
# configured with (QUIMBEL_DATADIR) to find no.wav. tools/build-package does
# that, with Debian's compiler flags and the commit's time stamps.

# The date of this version's release, once as ISO date for the metainfo and
# the man page, once in the form a Debian changelog wants.
set(QUIMBEL_RELEASE_DATE "2026-12-22")
set(QUIMBEL_RELEASE_DATE_RFC2822 "Tue, 22 Dec 2026 00:00:00 +0000")

set(QUIMBEL_PACKAGE_MAINTAINER "Quimbel developers <quimbel@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(_data ${PROJECT_SOURCE_DIR}/data)
set(_out ${PROJECT_BINARY_DIR}/data)
set(_docdir ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})
# The man page names the help's place: with the program's data, which a
# system that leaves out /usr/share/doc still installs.
set(QUIMBEL_HELPDIR ${CMAKE_INSTALL_FULL_DATADIR}/${PROJECT_NAME})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUIMBEL_PACKAGE_MAINTAINER}")

# Debian's games go to /usr/games (configure the package with
# -DCMAKE_INSTALL_BINDIR=games), which not every desktop has on its PATH:
# there the menu entry names the program by its full path.
if(CMAKE_INSTALL_BINDIR STREQUAL "bin")
    set(QUIMBEL_DESKTOP_EXEC quimbel)
else()
    set(QUIMBEL_DESKTOP_EXEC ${CMAKE_INSTALL_FULL_BINDIR}/quimbel)
endif()

# The version in these files comes from project() only.
configure_file(${_data}/${QUIMBEL_APP_ID}.desktop.in ${_out}/${QUIMBEL_APP_ID}.desktop @ONLY)
configure_file(${_data}/${QUIMBEL_APP_ID}.metainfo.xml.in ${_out}/${QUIMBEL_APP_ID}.metainfo.xml @ONLY)
configure_file(${_data}/quimbel.6.in ${_out}/quimbel.6 @ONLY)
configure_file(${_data}/changelog.in ${_out}/changelog @ONLY)

# Debian wants man pages and changelogs gzipped without a name or time
# stamp, so that the same sources give the same bytes.
foreach(_file quimbel.6 changelog)
    execute_process(COMMAND gzip -9nc ${_out}/${_file}
        OUTPUT_FILE ${_out}/${_file}.gz
        RESULT_VARIABLE _gzip)
    if(NOT _gzip EQUAL 0)
        message(FATAL_ERROR "gzip ${_out}/${_file} failed: ${_gzip}")
    endif()
endforeach()

install(FILES ${QUIMBEL_NO_WAV} DESTINATION ${CMAKE_INSTALL_DATADIR}/quimbel)
# Software centres list only programs with an icon of 64 px or more.
foreach(_size 16 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icon-${_size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
        RENAME ${QUIMBEL_APP_ID}.png)
endforeach()
install(FILES ${_out}/${QUIMBEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_out}/${QUIMBEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_out}/quimbel.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${_data}/copyright ${_out}/changelog.gz DESTINATION ${_docdir})
install(FILES ${_data}/help-ja.txt ${_data}/help-en.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})

# The help window reads the installed help, and in a build tree the copy
# beside the program; tests copy it from there.
set(_helps)
foreach(_help help-ja.txt help-en.txt)
    add_custom_command(OUTPUT ${QUIMBEL_PROGRAM_DIR}/${_help}
        COMMAND ${CMAKE_COMMAND} -E copy ${_data}/${_help} ${QUIMBEL_PROGRAM_DIR}/${_help}
        DEPENDS ${_data}/${_help} VERBATIM)
    list(APPEND _helps ${QUIMBEL_PROGRAM_DIR}/${_help})
endforeach()
add_custom_target(quimbel_help ALL DEPENDS ${_helps})

if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    message(STATUS "Install prefix ${CMAKE_INSTALL_PREFIX}: a Debian package wants -DCMAKE_INSTALL_PREFIX=/usr")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The ${QUIMBEL_NAME} developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reaction game: press the numbers 1 to 48 in order")
set(CPACK_PACKAGE_DESCRIPTION
"Quimbel is a one-window reaction game for one player. After a countdown
the numbers 1 to 48 are dealt at random onto a board of 48 buttons and a
clock starts counting hundredths of a second; the player presses them in
ascending order as fast as possible. Misses are counted, and every cleared
game is kept in a history table with its play time. The game's texts are
in Japanese.")
# The files go where the program was configured to look for them.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Added to what dpkg-shlibdeps finds: the window's texts want a Japanese face,
# and GNOME and KDE run Wayland sessions, where Qt without its Wayland plugin
# falls back to XWayland, or fails to start where there is none. (QCustomPlot,
# which the statistics window's module links, dpkg-shlibdeps finds itself.)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-wayland")
# The desktop's bell stands in for a missing or broken no.wav; Qt's own
# translations make the statistics window's file dialogs Japanese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "sound-theme-freedesktop, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
