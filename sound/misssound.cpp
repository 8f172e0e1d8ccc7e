// SPDX-License-Identifier: GPL-3.0-or-later
// The part of the miss sound that is the same on every platform: where the
// files are and what plays when. The platform's file plays them.
#include "misssound.h"
#include "soundbackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <mutex>

#ifndef QUIMBEL_DATADIR
#error "QUIMBEL_DATADIR must name the installed data directory"
#endif

namespace {

// A signal handler sets it, so it must be lock-free.
std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

struct DefaultSound {
    std::mutex mutex;
    std::function<void()> hook;
};

DefaultSound& defaultSound()
{
    static DefaultSound d;
    return d;
}

// The desktop's sound for a missing file where it has one, else the hook,
// else our own beep: each as synchronous as a found file.
void playDefaultSound()
{
    for (const QString& path : MissSound::desktopSounds()) {
        if (SoundBackend::interrupted())
            return;
        if (SoundBackend::playFile(path))
            return;
    }
    std::function<void()> hook;
    {
        DefaultSound& d = defaultSound();
        const std::lock_guard lock(d.mutex);
        hook = d.hook;
    }
    if (hook)
        hook();
    else
        SoundBackend::playBeep();
}

// The absolute directories of a colon-separated list; relative ones are ignored.
QStringList absoluteDirs(const QString& list)
{
    QStringList dirs;
    for (const QString& dir : list.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            dirs << QDir::cleanPath(dir);
    }
    return dirs;
}

bool isBareName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(u"..")
        && !name.contains(QChar(0));
}

} // namespace

bool SoundBackend::interrupted() noexcept
{
    return g_interrupted.load(std::memory_order_relaxed);
}

void MissSound::play(const QString& name)
{
    if (SoundBackend::interrupted())
        return;
    if (isBareName(name) && SoundBackend::playByName(name))
        return;
    const QString path = locate(name);
    if (!path.isEmpty() && SoundBackend::playFile(path))
        return;
    playDefaultSound();
}

void MissSound::interrupt() noexcept
{
    g_interrupted.store(true, std::memory_order_relaxed);
}

QString MissSound::locate(const QString& name)
{
    return locateIn(name, searchDirs());
}

QString MissSound::locateIn(const QString& name, const QStringList& dirs)
{
    if (!isBareName(name))
        return {};
    for (const QString& dir : dirs) {
        if (dir.isEmpty())
            continue;
        const QFileInfo file(QDir(dir), name);
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return {};
}

QStringList MissSound::searchDirs()
{
    QStringList dirs{QDir::currentPath()};
    // The program's directory is known only once the application object exists.
    if (QCoreApplication::instance())
        dirs << QCoreApplication::applicationDirPath();
    dirs << QStringLiteral(QUIMBEL_DATADIR);
    return dirs;
}

QStringList MissSound::dataDirs()
{
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    QStringList dirs{QDir::isAbsolutePath(home) ? QDir::cleanPath(home)
                                                : QDir::homePath() + QStringLiteral("/.local/share")};
    const QStringList system = absoluteDirs(qEnvironmentVariable("XDG_DATA_DIRS"));
    if (system.isEmpty())
        dirs << QStringLiteral("/usr/local/share") << QStringLiteral("/usr/share");
    return dirs + system;
}

QStringList MissSound::desktopSounds()
{
    return desktopSoundsIn(dataDirs());
}

QStringList MissSound::desktopSoundsIn(const QStringList& dirs)
{
    static const char* const events[] = {"bell", "dialog-warning"};
    static const char* const suffixes[] = {".oga", ".ogg", ".wav"};
    QStringList found;
    for (const char* event : events) {
        for (const QString& dir : dirs) {
            for (const char* suffix : suffixes) {
                const QFileInfo file(dir + QStringLiteral("/sounds/freedesktop/stereo/") + QLatin1String(event)
                                     + QLatin1String(suffix));
                if (file.isFile())
                    found << file.absoluteFilePath();
            }
        }
    }
    return found;
}

void MissSound::setDefaultSound(std::function<void()> hook)
{
    DefaultSound& d = defaultSound();
    const std::lock_guard lock(d.mutex);
    d.hook = std::move(hook);
}

MissSoundPlayer& MissSoundPlayer::system()
{
    struct System final : MissSoundPlayer {
        void play(const QString& name) override { MissSound::play(name); }
    };
    static System player;
    return player;
}
