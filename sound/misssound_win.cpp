// SPDX-License-Identifier: GPL-3.0-or-later
// The miss sound on Windows: PlaySoundA of winmm.dll, handed the file's bare
// name ("no.wav") in the ANSI code page, module 0 and flags 0 (synchronous;
// the system finds the file in the program's or the current folder, and
// plays its default sound if the file is gone meanwhile). winmm.dll is not
// linked: it is loaded from the system folder only, and the function bound
// by name, at the first play. The synchronous call runs on a thread of its
// own, so that a long sound can be stopped after maxHold.
#include "soundbackend.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

using PlaySoundAFunction = BOOL(WINAPI*)(LPCSTR name, HMODULE module, DWORD flags);

PlaySoundAFunction playSoundA()
{
    static const PlaySoundAFunction function = []() -> PlaySoundAFunction {
        HMODULE winmm = LoadLibraryExW(L"winmm.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!winmm)
            return nullptr;
        return reinterpret_cast<PlaySoundAFunction>(reinterpret_cast<void*>(GetProcAddress(winmm, "PlaySoundA")));
    }();
    return function;
}

// Text in the system's ANSI code page, as PlaySoundA takes it.
QByteArray toAnsi(const QString& text)
{
    if (text.isEmpty())
        return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(CP_ACP, 0, wide, length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

// The longest a miss holds the window, whatever the file.
constexpr std::chrono::seconds maxHold{3};

// How often the wait looks at SoundBackend::interrupted().
constexpr std::chrono::milliseconds checkEvery{20};

// A synchronous PlaySoundA, returning when it ends, at maxHold or soon after
// an interrupt. A sound stopped there (PlaySoundA with no name stops the
// sound playing, from any thread) plays no further.
void playHeld(PlaySoundAFunction function, const char* name, DWORD flags)
{
    std::packaged_task<void()> play([function, name, flags] { function(name, nullptr, flags); });
    std::future<void> ended = play.get_future();
    std::thread player(std::move(play));
    const auto deadline = std::chrono::steady_clock::now() + maxHold;
    // Stopped again until it has ended: a stop may come before the sound starts.
    while (ended.wait_for(checkEvery) != std::future_status::ready) {
        if (SoundBackend::interrupted() || std::chrono::steady_clock::now() >= deadline)
            function(nullptr, nullptr, 0);
    }
    player.join();
}

} // namespace

bool SoundBackend::playByName(const QString& name)
{
    // Flags 0: synchronous, and the system's default sound when the file
    // is missing, so the shared part's search and default are not needed.
    const auto function = playSoundA();
    if (!function)
        return false;
    if (!interrupted())
        playHeld(function, toAnsi(name).constData(), 0);
    return true;
}

bool SoundBackend::playFile(const QString& path)
{
    const auto function = playSoundA();
    if (!function || interrupted())
        return false;
    // The bare name, as the game names the sound, where the system looks for
    // it itself; a file elsewhere by its full path. The result tells nothing
    // the game could act on: with flags 0 something is always heard.
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    const bool searched = folder == QDir::currentPath()
        || (QCoreApplication::instance() && folder == QCoreApplication::applicationDirPath());
    const QByteArray name = toAnsi(searched ? file.fileName() : QDir::toNativeSeparators(file.absoluteFilePath()));
    playHeld(function, name.constData(), 0);
    return true;
}

void SoundBackend::playBeep()
{
    // The system's own default sound, played to its end.
    const auto function = playSoundA();
    if (function && !interrupted())
        playHeld(function, "SystemDefault", SND_ALIAS | SND_SYNC);
}
