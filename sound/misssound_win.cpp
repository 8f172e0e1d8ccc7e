// SPDX-License-Identifier: GPL-3.0-or-later
// The miss sound on Windows: PlaySoundA of winmm.dll, which finds the file
// itself (current folder, program folder, system folders) and plays the
// system's default sound when there is none. winmm.dll is not linked: it is
// loaded from the system folder only, and the function bound by name, at the
// first play.
#include "misssound.h"

#include <QByteArray>

#include <windows.h>

namespace {

using PlaySoundAFunction = BOOL(WINAPI*)(LPCSTR name, HMODULE module, DWORD flags);

PlaySoundAFunction playSoundA()
{
    static const PlaySoundAFunction function = []() -> PlaySoundAFunction {
        HMODULE winmm = LoadLibraryExW(L"winmm.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!winmm)
            return nullptr;
        return reinterpret_cast<PlaySoundAFunction>(
            reinterpret_cast<void*>(GetProcAddress(winmm, "PlaySoundA")));
    }();
    return function;
}

// The name in the system's ANSI code page, as PlaySoundA takes it.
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

} // namespace

void MissSound::play(const QString& name)
{
    const auto function = playSoundA();
    if (!function)
        return;
    // Synchronous, and the default sound when the file is missing: flags 0.
    // The result tells nothing the game could act on.
    const QByteArray ansi = toAnsi(name);
    function(ansi.constData(), nullptr, 0);
}

void MissSound::setDefaultSound(std::function<void()> hook)
{
    // Windows plays its own default sound; the hook is not needed here.
    (void)hook;
}
