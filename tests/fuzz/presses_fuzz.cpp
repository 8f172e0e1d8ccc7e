// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as date.presses: the reader must not crash or hang, counts every
// entry it looks at once, and whatever it reads survives a save: each game
// written again reads back the same, and a file of those reads without loss.
#include "presses.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    QList<GamePresses> games;
    QByteArray written = fileHeader();
    qsizetype entryBytes = 0;
    const PressesReport report = decodePressEntries(bytes, [&](GamePresses&& game, QByteArrayView entry) {
        // The bytes handed over are an entry of the input, and read alone the same.
        check(entry.data() >= bytes.data() && entry.data() + entry.size() <= bytes.data() + bytes.size());
        check(decodeEntry(entry) == game);
        entryBytes += entry.size();
        const QByteArray again = encodeEntry(game);
        check(!again.isEmpty() && again.size() <= entry.size());
        check(decodeEntry(again) == game);
        written += again;
        games.append(std::move(game));
    });
    check(report.read == games.size());
    check(report.damaged >= 0 && qsizetype(report.damaged) * 4 <= bytes.size());
    check(!report.foreign || (report.read == 0 && report.damaged == 0));
    check(entryBytes <= bytes.size());
    // The plain reader sees the same.
    check(decodePresses(bytes, {}) == report);

    QList<GamePresses> reread;
    const PressesReport second = decodePresses(written, [&](GamePresses&& game) { reread.append(std::move(game)); });
    check(second.damaged == 0 && !second.foreign);
    check(reread == games);
    return 0;
}
