# SPDX-License-Identifier: GPL-3.0-or-later
if(WIN32)
    # The miss sound: PlaySoundA, which finds no.wav and plays it.
    add_library(quimbel_sound STATIC ${PROJECT_SOURCE_DIR}/sound/misssound_win.cpp)
    target_include_directories(quimbel_sound PUBLIC ${CMAKE_CURRENT_LIST_DIR})
    target_link_libraries(quimbel_sound PUBLIC Qt6::Core)
    return()
endif()
# The miss sound: decoded with libsndfile, played through PulseAudio.
add_library(quimbel_sound STATIC ${CMAKE_CURRENT_LIST_DIR}/misssound.cpp)
target_include_directories(quimbel_sound PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quimbel_sound PUBLIC Qt6::Core PRIVATE PkgConfig::SNDFILE PkgConfig::PULSE_SIMPLE)
target_compile_definitions(quimbel_sound PRIVATE QUIMBEL_DATADIR="${QUIMBEL_DATADIR}")
