// SPDX-License-Identifier: GPL-3.0-or-later
// Code page 932 both ways, the Windows extensions included.
#include "cp932.h"

#include <QTest>

#include <algorithm>

class Cp932Test : public QObject
{
    Q_OBJECT

private slots:
    void bothWays_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ASCII") << QStringLiteral("2005/8/7 \\~") << QByteArray("2005/8/7 \\~");
        // The strict reader has to return an empty text here, not an empty optional, which would
        // mean invalid bytes.
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("mark") << QStringLiteral("○") << QByteArray("\x81\x9b");
        QTest::newRow("seconds") << QStringLiteral("0.73秒") << QByteArray("0.73\x95\x62");
        // Code page 932 reads 81 60 as the full-width tilde U+FF5E, where other Shift_JIS tables
        // give U+301C; the literal has to be the former.
        QTest::newRow("wave dash") << QStringLiteral("～") << QByteArray("\x81\x60");
        QTest::newRow("circled one (NEC row 13)") << QStringLiteral("①") << QByteArray("\x87\x40");
        QTest::newRow("roman one") << QStringLiteral("Ⅰ") << QByteArray("\x87\x54");
        // This character and the next also have codes in NEC's own selection of the IBM
        // characters, so the writer has to choose the FA to FC codes.
        QTest::newRow("taka (IBM extension)") << QStringLiteral("髙") << QByteArray("\xfb\xfc");
        QTest::newRow("saki (IBM extension)") << QStringLiteral("﨑") << QByteArray("\xfa\xb1");
        // 5C alone is a backslash in ASCII, so the second byte must not be taken for a character
        // of its own.
        QTest::newRow("trail byte 5C") << QStringLiteral("纊") << QByteArray("\xfa\x5c");
        QTest::newRow("half-width kana") << QStringLiteral("ｱｲｳ") << QByteArray("\xb1\xb2\xb3");
        // The literal is split because b is a hex digit and would otherwise be read as part of the
        // escape before it.
        QTest::newRow("mixed") << QStringLiteral("a○b") << QByteArray("a\x81\x9b" "b");
    }

    void bothWays()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(toCp932(text), bytes);
        QCOMPARE(fromCp932(bytes), text);
        const std::optional<QString> strict = fromCp932Strict(bytes);
        QVERIFY(strict);
        QCOMPARE(*strict, text);
        // In UTF-8 too, through a buffer used before; ASCII is the bytes themselves.
        QByteArray buffer("a text left from before");
        QByteArrayView utf8;
        QVERIFY(fromCp932StrictUtf8(bytes, buffer, utf8));
        QCOMPARE(utf8.toByteArray(), text.toUtf8());
        const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
        if (!bytes.isEmpty())
            QCOMPARE(utf8.data() == bytes.constData(), ascii);
    }

    void invalidBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("lenient");
        const QChar bad = QChar::ReplacementCharacter;
        QTest::newRow("80") << QByteArray("a\x80" "b") << QString("a") + bad + "b";
        QTest::newRow("A0") << QByteArray("\xa0") << QString(bad);
        QTest::newRow("FD") << QByteArray("\xfd" "b") << QString(bad) + "b";
        QTest::newRow("lead byte at the end") << QByteArray("\x81\x9b\x81") << QStringLiteral("○") + bad;
        // 20 is below 40, the lowest trail byte, so the lead byte alone is replaced and the space
        // is read as itself.
        QTest::newRow("bad trail byte") << QByteArray("\x81\x20z") << QString(bad) + " z";
    }

    void invalidBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, lenient);
        QCOMPARE(fromCp932(bytes), lenient);
        QVERIFY(!fromCp932Strict(bytes));
        QByteArray buffer;
        QByteArrayView utf8;
        QVERIFY(!fromCp932StrictUtf8(bytes, buffer, utf8));
    }

    void missingCharactersBecomeOneQuestionMarkEach_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("euro") << QStringLiteral("1€") << QByteArray("1?");
        // The pair is two UTF-16 units but one character, so it yields one question mark, not two.
        QTest::newRow("emoji, a surrogate pair") << QStringLiteral("a😀○") << QByteArray("a?\x81\x9b");
        QTest::newRow("lone surrogate") << QString(QChar(0xd800)) + "x" << QByteArray("?x");
        // The replacement character has no code either, so text read leniently from damaged bytes
        // does not get those bytes back when written.
        QTest::newRow("replacement character") << QString(QChar::ReplacementCharacter) << QByteArray("?");
    }

    void missingCharactersBecomeOneQuestionMarkEach()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(toCp932(text), bytes);
    }

    // The texts the game writes are converted without the system's converter;
    // beside a wave dash they go through it. Both ways must agree.
    void ownTextsAgreeWithTheSystem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("mark") << QStringLiteral("○");
        QTest::newRow("seconds") << QStringLiteral("12.34秒");
        QTest::newRow("both, twice") << QStringLiteral("秒○秒○");
    }
    void ownTextsAgreeWithTheSystem()
    {
        QFETCH(QString, text);
        const QString wave = QStringLiteral("～");
        const QByteArray waveBytes("\x81\x60");
        const QByteArray own = toCp932(text);
        // The code page keeps no state between characters, so the bytes of the joined text must be
        // the two parts' bytes joined.
        QCOMPARE(toCp932(wave + text), waveBytes + own);
        QCOMPARE(fromCp932(waveBytes + own), wave + text);
        QCOMPARE(fromCp932Strict(waveBytes + own), std::optional<QString>(wave + text));
        QCOMPARE(fromCp932(own), text);
    }

    // Whatever the reader makes of valid bytes, the writer writes back as
    // bytes that read as the same text: the history survives a save.
    void everyDoubleByteCharacterSurvivesASave()
    {
        // Counted so that a reader refusing nearly all pairs cannot pass by leaving the loop
        // nothing to check.
        int valid = 0;
        for (int lead = 0x81; lead <= 0xfc; ++lead) {
            if (lead >= 0xa0 && lead < 0xe0)
                continue; // single bytes: half-width kana and unused codes
            for (int trail = 0x40; trail <= 0xfc; ++trail) {
                const char pair[2] = {char(lead), char(trail)};
                // The pair has no terminating zero, so its length is passed along; pairs without a
                // character come back empty and are skipped.
                const std::optional<QString> strict = fromCp932Strict(QByteArrayView(pair, 2));
                if (!strict)
                    continue;
                const QString& text = *strict;
                ++valid;
                // One UTF-16 unit per pair also rules out that the two bytes were read as two
                // single-byte characters.
                QCOMPARE(text.size(), 1);
                const QByteArray again = toCp932(text);
                // A question mark is 3F and trail bytes start at 40, so finding one means the
                // writer had no code for the character.
                QVERIFY2(!again.contains('?'), qPrintable(QByteArray(pair, 2).toHex()));
                // Texts are compared, not bytes, because some characters have two codes: one read
                // from ED 95 is written as FA B1.
                QCOMPARE(fromCp932(again), text);
            }
        }
        // JIS X 0208, the NEC and IBM extensions and the user-defined area: 9604 here.
        QVERIFY2(valid > 7000, qPrintable(QString::number(valid)));
    }
};

QTEST_GUILESS_MAIN(Cp932Test)
#include "cp932_test.moc"
