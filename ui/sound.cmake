# SPDX-License-Identifier: GPL-3.0-or-later
# The miss sound: decoded with libsndfile, played through PulseAudio.
add_library(quimbel_sound STATIC ${CMAKE_CURRENT_LIST_DIR}/misssound.cpp)
target_include_directories(quimbel_sound PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quimbel_sound PUBLIC Qt6::Core PRIVATE PkgConfig::SNDFILE PkgConfig::PULSE_SIMPLE)
target_compile_definitions(quimbel_sound PRIVATE QUIMBEL_DATADIR="${QUIMBEL_DATADIR}")
