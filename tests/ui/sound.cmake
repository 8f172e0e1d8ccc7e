# SPDX-License-Identifier: GPL-3.0-or-later
quimbel_add_test(misssound_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/misssound_test.cpp
    LIBS quimbel_sound PkgConfig::SNDFILE PkgConfig::PULSE_SIMPLE PULSE)
target_compile_definitions(misssound_test PRIVATE QUIMBEL_DATADIR="${QUIMBEL_DATADIR}")

# The same test with no sound server to reach.
add_test(NAME misssound_test_noserver COMMAND misssound_test)
set_tests_properties(misssound_test_noserver PROPERTIES TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PULSE_SERVER=unix:/nonexistent;QUIMBEL_TEST_NO_SERVER=1;LSAN_OPTIONS=${QUIMBEL_LSAN_OPTIONS};QT_ASSUME_STDERR_HAS_CONSOLE=1")
