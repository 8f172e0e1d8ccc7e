// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The sound of a wrong press, played synchronously: play() returns only when
// the sound has ended, and the caller's event loop does not run meanwhile, so
// timer ticks that fall due are lost rather than made up. Nothing is reported:
// a missing server or an unreadable file only makes the call return at once.
class MissSound {
public:
    // Plays the sound with the bare file name `name` ("no.wav") and returns
    // when it has finished. A name that is found nowhere (or is not a bare
    // name) plays the default sound instead.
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

    // What plays when a name is not found. Without a hook (or with an empty
    // one) a short synthesized beep plays, synchronously like a found sound.
    static void setDefaultSound(std::function<void()> hook);
};
