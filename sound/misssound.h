// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The sound of a wrong press, played synchronously: play() returns only when
// the sound has ended, and the caller's event loop does not run meanwhile, so
// timer ticks that fall due are lost rather than made up. Nothing is reported:
// a missing server only makes the call return at once, and a server that
// stalls or never answers holds it for no more than the sound's length and a
// second. No play holds it more than 3 s, whatever the file: a longer sound
// is cut off there and plays no further.
class MissSound {
public:
    // Plays the sound with the bare file name `name` ("no.wav") and returns
    // when it has finished. A name that is found nowhere (or is not a bare
    // name), or a file that is no sound, plays the default sound instead: the
    // first of desktopSounds() that plays, else the hook of setDefaultSound().
    // Where the platform's call takes the bare name itself (PlaySoundA on
    // Windows), it gets the name and does all of this its own way.
    static void play(const QString& name);

    // Makes a play() under way return soon and every later play() return at
    // once, for a program that is about to end. Only sets a lock-free flag,
    // so a signal handler may call it.
    static void interrupt() noexcept;

    // Where play() would find `name`: the first of searchDirs() that holds it
    // as a regular file, as an absolute path; empty if none does or if the
    // name is not a bare file name (empty, a path separator, "..").
    static QString locate(const QString& name);

    // locate() over the given directories, in their order.
    static QString locateIn(const QString& name, const QStringList& dirs);

    // The current directory, the program's directory, the installed data
    // directory: the places a name is looked for, first to last.
    static QStringList searchDirs();

    // The desktop's sounds for an alert, best first: the "bell" and then the
    // "dialog-warning" event of the freedesktop sound theme (.oga, .ogg or
    // .wav), each from every one of dataDirs() that has it, in their order.
    static QStringList desktopSounds();

    // desktopSounds() below the given data directories, in their order.
    static QStringList desktopSoundsIn(const QStringList& dirs);

    // $XDG_DATA_HOME (else ~/.local/share), then $XDG_DATA_DIRS (else
    // /usr/local/share and /usr/share); relative entries do not count.
    static QStringList dataDirs();

    // What plays when neither the file nor a desktop sound can be played.
    // Without a hook (or with an empty one) a short synthesized beep plays,
    // synchronously like a found sound.
    static void setDefaultSound(std::function<void()> hook);
};

// What a window plays the sound of a wrong press through: MissSound itself in
// the program, a recorder in a test.
class MissSoundPlayer {
public:
    virtual ~MissSoundPlayer() = default;
    // Returns when the sound has ended, as MissSound::play() does.
    virtual void play(const QString& name) = 0;

    // The one that plays through MissSound::play().
    static MissSoundPlayer& system();
};
