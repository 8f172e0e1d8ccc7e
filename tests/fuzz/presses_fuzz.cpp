// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as date.presses: the reader must not crash or hang, counts every
// entry it looks at once, and whatever it reads survives a save: each game
// written again reads back the same, and a file of those reads without loss.
#include "presses.h"

#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes = fuzzBytes(data, size);

    QList<GamePresses> games;
    const PressesReport report = decodePresses(bytes, [&](GamePresses&& game) { games.append(std::move(game)); });
    check(report.read == games.size());
    check(report.damaged >= 0 && qsizetype(report.damaged) * 4 <= bytes.size());
    check(!report.foreign || (report.read == 0 && report.damaged == 0));

    // The check without decoding takes exactly the same entries, the keys'
    // bytes those the game's keys make, and each entry reads alone the same.
    QByteArray written = fileHeader();
    qsizetype at = 0;
    const PressesReport scanned = scanPresses(bytes, [&](QByteArrayView entry, QByteArrayView keys) {
        check(at < games.size());
        const GamePresses& game = games[at++];
        check(entry.data() >= bytes.data() && entry.data() + entry.size() <= bytes.data() + bytes.size());
        check(decodeEntry(entry) == game);
        check(keys == pressesKeys(game.dateText, game.timeText, game.misses, game.playTime));
        const QByteArray again = encodeEntry(game);
        check(!again.isEmpty() && again.size() <= entry.size());
        written += again;
    });
    check(scanned == report && at == games.size());

    QList<GamePresses> reread;
    const PressesReport second = decodePresses(written, [&](GamePresses&& game) { reread.append(std::move(game)); });
    check(second.damaged == 0 && !second.foreign);
    check(reread == games);
    return 0;
}
