// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What one platform's sound file (misssound_pulse.cpp, misssound_win.cpp)
// gives the shared part of MissSound, which finds the files and chooses what
// plays. Both calls are synchronous and return once the sound has ended, and
// sooner once SoundBackend::interrupted() holds.
namespace SoundBackend {

// Hands the bare `name` to a platform call that finds the file itself and
// plays the system's default sound when there is none. False where the
// platform has no such call, so the shared part finds the file.
bool playByName(const QString& name);

// Plays the sound file at the absolute `path`. False when the file is not a
// sound this platform can play, so nothing was heard.
bool playFile(const QString& path);

// A short beep of the program's own, for when no other sound is there.
void playBeep();

// Set by MissSound::interrupt(); defined by the shared part.
bool interrupted() noexcept;

} // namespace SoundBackend
