// SPDX-License-Identifier: GPL-3.0-or-later
// date.presses in memory: the bytes of an entry, and what the reader makes of
// damaged and foreign files.
#include "presses.h"

#include <QTest>

namespace {

GamePresses knownGame()
{
    GamePresses game;
    game.dateText = QStringLiteral("2005/8/7");
    game.timeText = QStringLiteral("15:41:24");
    game.misses = 2;
    game.playTime = QStringLiteral("0:35:07");
    for (int i = 0; i < 48; ++i)
        game.deal[i] = quint8((i * 5) % 48 + 1); // 5 is prime to 48: a permutation
    game.presses = {{3, 812, true}, {10, 812, false}, {0, 1500, true}, {47, 200000, true}};
    return game;
}

// Worked out apart from the code (zlib's crc32); a change here is a change
// of the format.
const QByteArray kKnownEntry = QByteArray::fromHex(
    "5a00000008323030352f382f370831353a34313a3234020007303a33353a3037"
    "01060b10151a1f24292e03080d12171c21262b30050a0f14191e23282d02070c"
    "11161b20252a2f04090e13181d22272c0400ac0683000ab00580e48e0caff234"
    "9655");

QByteArray knownPayload()
{
    return kKnownEntry.sliced(4, kKnownEntry.size() - 8);
}

// An entry around any payload, its length and CRC right.
QByteArray framed(const QByteArray& payload)
{
    QByteArray entry;
    const auto put = [&entry](quint32 v) {
        for (int i = 0; i < 4; ++i)
            entry.append(char((v >> (8 * i)) & 0xff));
    };
    put(quint32(payload.size()));
    entry.append(payload);
    put(crc32(payload));
    return entry;
}

// Offsets in the known payload.
constexpr int kDealAt = 9 + 9 + 2 + 8;
constexpr int kCountAt = kDealAt + 48;

PressesReport decode(const QByteArray& data, QList<GamePresses>* games = nullptr)
{
    return decodePresses(data, [games](GamePresses&& game) {
        if (games)
            games->append(std::move(game));
    });
}

} // namespace

Q_DECLARE_METATYPE(PressesReport)
Q_DECLARE_METATYPE(GamePresses)

char* toString(const PressesReport& r)
{
    return qstrdup(QByteArray("read " + QByteArray::number(r.read) + ", damaged "
                              + QByteArray::number(r.damaged) + (r.foreign ? ", foreign" : ""))
                       .constData());
}

class PressesTest : public QObject
{
    Q_OBJECT

private slots:
    void crcIsIeee()
    {
        QCOMPARE(crc32("123456789"), 0xCBF43926u);
        QCOMPARE(crc32(""), 0u);
    }

    void header()
    {
        QCOMPARE(fileHeader(), QByteArray("QMBP\x01\0\0\0", 8));
        QCOMPARE(fileHeader().size(), kPressesHeaderSize);
    }

    void knownGameRoundTrip()
    {
        const QByteArray entry = encodeEntry(knownGame());
        QCOMPARE(entry.toHex(), kKnownEntry.toHex());
        QList<GamePresses> games;
        QCOMPARE(decode(fileHeader() + entry + entry, &games), (PressesReport{2, 0, false}));
        QCOMPARE(games.size(), 2);
        QCOMPARE(games[0], knownGame());
        QCOMPARE(games[1], knownGame());
    }

    void roundTrip_data()
    {
        QTest::addColumn<GamePresses>("game");
        GamePresses none = knownGame();
        none.presses.clear();
        QTest::newRow("no presses") << none;
        GamePresses japanese = knownGame();
        japanese.playTime = QStringLiteral("０:３５:０７秒");
        japanese.misses = -1;
        QTest::newRow("text past ASCII, misses below zero") << japanese;
        GamePresses many = knownGame();
        many.presses.clear();
        for (int i = 0; i < kMaxPressesPerEntry; ++i)
            many.presses.append(Press{quint8(i % 48), quint32(i) * 1000003u, i % 3 == 0});
        QTest::newRow("the most presses, times near the top") << many;
        GamePresses last = knownGame();
        last.presses = {{0, 0, false}, {47, 0xffffffffu, true}};
        QTest::newRow("the first and the last millisecond") << last;
    }

    void roundTrip()
    {
        QFETCH(GamePresses, game);
        const QByteArray entry = encodeEntry(game);
        QVERIFY(!entry.isEmpty());
        QList<GamePresses> games;
        QCOMPARE(decode(fileHeader() + entry, &games), (PressesReport{1, 0, false}));
        QCOMPARE(games.value(0), game);
    }

    void refusedByTheWriter_data()
    {
        QTest::addColumn<GamePresses>("game");
        GamePresses twice = knownGame();
        twice.deal[5] = twice.deal[6];
        QTest::newRow("a number twice in the deal") << twice;
        GamePresses zero = knownGame();
        zero.deal[0] = 0;
        QTest::newRow("a 0 in the deal") << zero;
        GamePresses button = knownGame();
        button.presses[1].button = 48;
        QTest::newRow("a button of 48") << button;
        GamePresses back = knownGame();
        back.presses[2].msSinceDeal = 811;
        QTest::newRow("times going back") << back;
        GamePresses longText = knownGame();
        longText.dateText = QString(256, u'x');
        QTest::newRow("a text of 256 bytes") << longText;
        GamePresses many = knownGame();
        many.presses.resize(kMaxPressesPerEntry + 1);
        QTest::newRow("too many presses") << many;
    }

    void refusedByTheWriter()
    {
        QFETCH(GamePresses, game);
        QVERIFY(encodeEntry(game).isEmpty());
    }

    void damagedAndForeign_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<PressesReport>("expected");
        const QByteArray h = fileHeader();
        const QByteArray good = kKnownEntry;
        const QByteArray payload = knownPayload();

        QTest::newRow("empty file") << QByteArray() << PressesReport{0, 0, false};
        QTest::newRow("header only") << h << PressesReport{0, 0, false};
        QTest::newRow("reserved bytes set") << QByteArray("QMBP\x01\x07\x07\x07", 8) + good
                                            << PressesReport{1, 0, false};
        QTest::newRow("foreign magic") << QByteArray("QMBX\x01\0\0\0", 8) + good << PressesReport{0, 0, true};
        QTest::newRow("date.txt") << QByteArray("2005/8/7,15:41:24,2,0:35:07\r\n") << PressesReport{0, 0, true};
        QTest::newRow("unknown version") << QByteArray("QMBP\x02\0\0\0", 8) + good << PressesReport{0, 0, true};
        QTest::newRow("version 0") << QByteArray("QMBP\0\0\0\0", 8) + good << PressesReport{0, 0, true};
        QTest::newRow("short header") << QByteArray("QMBP\x01") << PressesReport{0, 0, true};

        QByteArray badCrc = good;
        badCrc[badCrc.size() - 1] = char(badCrc.back() ^ 0x01);
        QTest::newRow("damaged CRC, skipped") << h + good + badCrc + good << PressesReport{2, 1, false};
        QByteArray badByte = good;
        badByte[20] = char(badByte[20] ^ 0x40);
        QTest::newRow("damaged payload, skipped") << h + badByte + good << PressesReport{1, 1, false};

        QByteArray twice = payload;
        twice[kDealAt + 5] = twice[kDealAt + 6];
        QTest::newRow("deal not a permutation") << h + framed(twice) + good << PressesReport{1, 1, false};
        QByteArray zero = payload;
        zero[kDealAt] = 0;
        QTest::newRow("a 0 in the deal") << h + framed(zero) + good << PressesReport{1, 1, false};

        QByteArray button48 = payload;
        button48[button48.size() - 1] = char(48 | 0x80);
        QTest::newRow("a button of 48") << h + framed(button48) + good << PressesReport{1, 1, false};
        QByteArray button127 = payload;
        button127[button127.size() - 1] = char(0x7f);
        QTest::newRow("a button of 127") << h + framed(button127) + good << PressesReport{1, 1, false};

        // Deltas can't go back; a sum past 32 bits is the only way to, by wrapping.
        QByteArray wrapping = payload.first(kCountAt);
        wrapping += QByteArray::fromHex("0200" "ffffffff0f00" "0101");
        QTest::newRow("times going back, wrapped") << h + framed(wrapping) + good << PressesReport{1, 1, false};
        QByteArray longVarint = payload.first(kCountAt);
        longVarint += QByteArray::fromHex("0100" "ffffffff1f00");
        QTest::newRow("a delta past 32 bits") << h + framed(longVarint) + good << PressesReport{1, 1, false};

        QByteArray tooMany = payload.first(kCountAt);
        tooMany += QByteArray::fromHex("0110");
        for (int i = 0; i < kMaxPressesPerEntry + 1; ++i)
            tooMany += QByteArray::fromHex("0000");
        QTest::newRow("too many presses") << h + framed(tooMany) + good << PressesReport{1, 1, false};
        QByteArray fewer = payload;
        fewer[kCountAt] = 3;
        QTest::newRow("bytes past the presses") << h + framed(fewer) + good << PressesReport{1, 1, false};
        QByteArray more = payload;
        more[kCountAt] = 5;
        QTest::newRow("presses past the payload") << h + framed(more) + good << PressesReport{1, 1, false};
        QByteArray badText = payload;
        badText[1] = char(0xff);
        QTest::newRow("not UTF-8") << h + framed(badText) + good << PressesReport{1, 1, false};
        QByteArray textPast = payload.first(3);
        textPast[0] = char(9);
        QTest::newRow("a text past the payload") << h + framed(textPast) + good << PressesReport{1, 1, false};

        QByteArray oversized = QByteArray::fromHex("01000100") + QByteArray(0x10001 + 4, '\0');
        QTest::newRow("oversized length ends the read")
            << h + good + oversized + good << PressesReport{1, 1, false};
        QTest::newRow("zero length ends the read")
            << h + good + QByteArray(8, '\0') + good << PressesReport{1, 1, false};
        QByteArray pastEnd = good;
        pastEnd[0] = char(pastEnd[0] + 1);
        QTest::newRow("length past the end") << h + pastEnd << PressesReport{0, 1, false};
        QByteArray shorter = good;
        shorter[0] = char(shorter[0] - 1);
        // Resynchronised one byte early, the next length is nonsense.
        QTest::newRow("length one short") << h + shorter + good << PressesReport{0, 2, false};
    }

    void damagedAndForeign()
    {
        QFETCH(QByteArray, data);
        QFETCH(PressesReport, expected);
        QList<GamePresses> games;
        QCOMPARE(decode(data, &games), expected);
        QCOMPARE(games.size(), expected.read);
        for (const GamePresses& game : games)
            QCOMPARE(game, knownGame());
    }

    void truncatedTail_data()
    {
        QTest::addColumn<int>("keep");
        for (int keep = 0; keep < kKnownEntry.size(); ++keep)
            QTest::addRow("%d of %d bytes", keep, int(kKnownEntry.size())) << keep;
    }

    void truncatedTail()
    {
        QFETCH(int, keep);
        QList<GamePresses> games;
        const PressesReport report = decode(fileHeader() + kKnownEntry + kKnownEntry.first(keep), &games);
        QCOMPARE(report, (PressesReport{1, keep > 0 ? 1 : 0, false}));
        QCOMPARE(games.size(), 1);
        QCOMPARE(games[0], knownGame());
    }
};

QTEST_GUILESS_MAIN(PressesTest)
#include "presses_test.moc"
