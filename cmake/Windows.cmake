# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build (cross-built with cmake/mingw-w64-x86_64.cmake for 64-bit
# Windows, cmake/mingw-w64-i686.cmake for 32-bit): where the DLLs the program
# needs come from, how its tests run, and what goes into the installer and
# the zip (tools/windows-package).

# The architecture as Windows names it: in the packages' names and the
# installer's target.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(QUIMBEL_WINDOWS_ARCH x64)
    # 64-bit GCC unwinds with SEH, 32-bit with DWARF 2.
    set(_libgcc libgcc_s_seh-1.dll)
else()
    set(QUIMBEL_WINDOWS_ARCH x86)
    set(_libgcc libgcc_s_dw2-1.dll)
endif()

# The statistics window's chart library, cross-built by tools/build-qt-windows
# (tools/build-windows passes QCustomPlotQt6_DIR), and Qt PrintSupport, which
# it needs. The program itself links neither: only the window's module does.
find_package(Qt6 REQUIRED COMPONENTS PrintSupport)
find_package(QCustomPlotQt6 REQUIRED CONFIG)
# Code that uses the DLL declares its classes as imported from it.
set_property(TARGET QCustomPlotQt6::QCustomPlotQt6 APPEND PROPERTY
    INTERFACE_COMPILE_DEFINITIONS QCUSTOMPLOT_USE_LIBRARY)

# Where an imported target's DLL is.
function(quimbel_dll_of target variable)
    get_target_property(_dll ${target} IMPORTED_LOCATION_RELEASE)
    if(NOT _dll)
        get_target_property(_dll ${target} IMPORTED_LOCATION)
    endif()
    set(${variable} ${_dll} PARENT_SCOPE)
endfunction()

# Qt's DLLs and plugins, QCustomPlot's DLL, and the MinGW runtime (libstdc++,
# libgcc, winpthread).
quimbel_dll_of(Qt6::Core _qtcore)
get_filename_component(QUIMBEL_QT_BIN_DIR ${_qtcore} DIRECTORY)
quimbel_dll_of(QCustomPlotQt6::QCustomPlotQt6 QUIMBEL_QCUSTOMPLOT_DLL)
get_filename_component(QUIMBEL_QT_PLUGIN_DIR ${QUIMBEL_QT_BIN_DIR}/../plugins ABSOLUTE)
set(QUIMBEL_RUNTIME_DLLS)
foreach(_dll libstdc++-6.dll ${_libgcc} libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_dll}
        OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${_path}" OR NOT EXISTS "${_path}")
        message(FATAL_ERROR "The MinGW runtime lacks ${_dll}")
    endif()
    list(APPEND QUIMBEL_RUNTIME_DLLS ${_path})
endforeach()
get_filename_component(_qcpdir ${QUIMBEL_QCUSTOMPLOT_DLL} DIRECTORY)
# The runtime's DLLs from a folder of their own: the MinGW folders hold other
# DLLs too (zlib1.dll), which Wine would take before its own.
set(_runtime ${PROJECT_BINARY_DIR}/mingw-runtime)
file(COPY ${QUIMBEL_RUNTIME_DLLS} DESTINATION ${_runtime})
set(QUIMBEL_WINDOWS_DLL_DIRS ${QUIMBEL_QT_BIN_DIR} ${_qcpdir} ${_runtime})

# Tests run under Wine, each in a Wine prefix of its own.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/with-wine)
endif()
# The 32-bit build's tests make 32-bit Wine prefixes, as 32-bit Windows is;
# ctest reads this before it starts any test.
if(QUIMBEL_WINDOWS_ARCH STREQUAL x86)
    file(WRITE ${PROJECT_BINARY_DIR}/wine32.cmake "set(ENV{WINEARCH} win32)\n")
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY
        TEST_INCLUDE_FILES ${PROJECT_BINARY_DIR}/wine32.cmake)
endif()

# The program's folder, as the installer and the zip hold it: the program,
# no.wav, the DLLs and the plugins it loads, the licence.
# The program itself is installed by ui/ (CMAKE_INSTALL_BINDIR is ".").
# The sound as the program finds it beside itself (resources/ is read after
# this file, so its variables are not known yet on a first configure).
install(FILES $<TARGET_FILE_DIR:quimbel>/${QUIMBEL_SOUND_FILE} DESTINATION .)
install(FILES ${QUIMBEL_RUNTIME_DLLS}
    ${QUIMBEL_QT_BIN_DIR}/Qt6Core.dll ${QUIMBEL_QT_BIN_DIR}/Qt6Gui.dll ${QUIMBEL_QT_BIN_DIR}/Qt6Widgets.dll
    ${QUIMBEL_QT_BIN_DIR}/Qt6PrintSupport.dll ${QUIMBEL_QCUSTOMPLOT_DLL}
    DESTINATION .)
install(FILES ${QUIMBEL_QT_PLUGIN_DIR}/platforms/qwindows.dll DESTINATION platforms)
install(FILES ${QUIMBEL_QT_PLUGIN_DIR}/imageformats/qgif.dll ${QUIMBEL_QT_PLUGIN_DIR}/imageformats/qico.dll
    DESTINATION imageformats)
install(FILES ${QUIMBEL_QT_PLUGIN_DIR}/styles/qwindowsvistastyle.dll DESTINATION styles)
# Qt's Japanese texts for its own dialogs and buttons: the catalogues are the
# same files on every system, so the host's are taken.
install(FILES /usr/share/qt6/translations/qtbase_ja.qm DESTINATION translations)
# The Start-menu entry's and the apps entry's icon: the large images (48 and
# 256 px) beside 16 and 32 px, in true colour. The program file keeps its own.
find_program(QUIMBEL_ICOTOOL icotool REQUIRED)
set(_images)
foreach(_size 16 32 48 256)
    list(APPEND _images ${PROJECT_SOURCE_DIR}/resources/icon-${_size}.png)
endforeach()
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/quimbel.ico
    COMMAND ${QUIMBEL_ICOTOOL} -c -b 32 -o ${PROJECT_BINARY_DIR}/quimbel.ico ${_images}
    DEPENDS ${_images} VERBATIM)
add_custom_target(quimbel_entry_icon ALL DEPENDS ${PROJECT_BINARY_DIR}/quimbel.ico)
install(FILES ${PROJECT_BINARY_DIR}/quimbel.ico DESTINATION .)
# The player's help beside the program, as Notepad reads it on every Windows:
# UTF-8 with a byte order mark, CR LF. The help window reads the same files,
# beside the built program too (app/, QUIMBEL_PROGRAM_DIR, not yet set here).
set(_helps)
foreach(_help help-ja.txt help-en.txt)
    set(_built ${PROJECT_BINARY_DIR}/app/${_help})
    add_custom_command(OUTPUT ${_built}
        COMMAND sh -c "mkdir -p \"$(dirname \"$2\")\" && { printf '\\357\\273\\277' && sed 's/$/\\r/' \"$1\"; } >\"$2\""
            - ${PROJECT_SOURCE_DIR}/data/${_help} ${_built}
        DEPENDS ${PROJECT_SOURCE_DIR}/data/${_help} VERBATIM)
    list(APPEND _helps ${_built})
endforeach()
add_custom_target(quimbel_help ALL DEPENDS ${_helps})
install(FILES ${_helps} DESTINATION .)
install(FILES /usr/share/common-licenses/GPL-3 DESTINATION . RENAME COPYING.txt)
install(FILES /usr/share/common-licenses/LGPL-3 DESTINATION . RENAME COPYING.LGPL.txt)

# The host's rcc compresses with zstd, which this Qt for Windows lacks.
set(CMAKE_AUTORCC_OPTIONS --compress-algo zlib)
