// SPDX-License-Identifier: GPL-3.0-or-later
// The reader on files the writer never makes: it must load every record it
// can, count the lines it can't, and never crash or hang.
#include "historyfile.h"

#include <QRandomGenerator>

#include <iterator>
#include <QTest>

namespace {

// A line as the writer makes it, told apart by its date.
QByteArray line(QByteArrayView date, const char* misses = "3")
{
    // The date goes in as it is, without escaping, so a quote or a stray byte in it damages the
    // line on purpose. The misses carry no quotes of their own, which lets a row pass a quoted,
    // empty or non-numeric item. The bytes 95 62 and 81 9b are 秒 and ○ in code page 932.
    return QByteArray("\"").append(date) + "\",\"15:41:24\"," + misses + ",\"0:35:07\",\"0.73\x95\x62\",\"\x81\x9b\",\"\"\r\n";
}

// Keeps the records handed to the callback beside the report, so that a test can hold one against
// the other.
struct Decoded {
    QList<HistoryRecord> records;
    HistoryFile::DecodeReport report;
};

bool sameReport(const HistoryFile::DecodeReport& a, const HistoryFile::DecodeReport& b)
{
    return a.records == b.records && a.unreadableLines == b.unreadableLines && a.byteOrderMark == b.byteOrderMark
        && a.readsAsUtf8 == b.readsAsUtf8;
}

// Read both ways, as records and in UTF-8 as the table loads them: every
// case must give the same of each.
Decoded decodeAll(QByteArrayView bytes)
{
    Decoded d;
    d.report = HistoryFile::decode(bytes, [&](const HistoryRecord& r) { d.records.append(r); });
    Decoded utf8;
    utf8.report = HistoryFile::decodeUtf8(bytes, [&](const HistoryFile::Utf8Record& r) { utf8.records.append(r.record()); });
    if (utf8.records != d.records || !sameReport(utf8.report, d.report))
        QTest::qFail(qPrintable("read otherwise in UTF-8: " + bytes.toByteArray().toHex(' ')), __FILE__, __LINE__);
    return d;
}

// Lines as the reader cuts them: CR LF, CR and LF each end one.
int linesIn(QByteArrayView bytes)
{
    // A CR directly before an LF is passed over and the pair counts at its LF. In "a\r\r\nb" the
    // first CR counts one, the LF two, and the unended b makes three.
    int lines = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
            ++lines;
    }
    // Text after the last line end is a line too. The empty check must come first, because back()
    // needs at least one byte.
    return lines + (!bytes.isEmpty() && bytes.back() != '\n' && bytes.back() != '\r' ? 1 : 0);
}

// The dates alone show which lines were read and in what order, since the tests give their lines
// different ones.
QStringList datesOf(const QList<HistoryRecord>& records)
{
    QStringList dates;
    for (const HistoryRecord& r : records)
        dates.append(r.dateText);
    return dates;
}

} // namespace

class HistoryReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void brokenFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("dates"); // of the records read, in order
        QTest::addColumn<int>("unreadable");

        const QByteArray a = line("A");
        const QByteArray b = line("B");
        const QByteArray aNoEnd = a.chopped(2);
        const QByteArray bNoEnd = b.chopped(2);
        const QStringList none;
        const QStringList onlyA{"A"};
        const QStringList onlyB{"B"};
        const QStringList ab{"A", "B"};

        QTest::newRow("empty file") << QByteArray() << none << 0;
        QTest::newRow("two good lines") << a + b << ab << 0;
        QTest::newRow("last line without CR LF") << a + bNoEnd << ab << 0;
        QTest::newRow("LF line ends") << aNoEnd + "\n" + bNoEnd + "\n" << ab << 0;
        QTest::newRow("CR line ends") << aNoEnd + "\r" + bNoEnd + "\r" << ab << 0;
        QTest::newRow("CR CR LF leaves a blank line") << aNoEnd + "\r\r\n" + b << ab << 1;
        QTest::newRow("blank line between") << a + "\r\n" + b << ab << 1;
        QTest::newRow("spaces-only line") << a + " \t \r\n" + b << ab << 1;
        QTest::newRow("only a line end") << QByteArray("\r\n") << none << 1;
        QTest::newRow("unquoted texts") << QByteArray("A,15:41:24,3,0:35:07,0.73\x95\x62,\x81\x9b,\r\n") << onlyA << 0;
        QTest::newRow("blanks around items")
            << QByteArray(" \"A\" ,\t\"15:41:24\", 3 ,\"0:35:07\" ,\"0.73\x95\x62\",\"\x81\x9b\" , \"\" \r\n") << onlyA
            << 0;
        QTest::newRow("quoted misses") << line("A", "\"3\"") << onlyA << 0;
        QTest::newRow("empty misses") << line("A", "") + b << onlyB << 1;
        QTest::newRow("empty quoted misses") << line("A", "\"\"") + b << onlyB << 1;
        QTest::newRow("word for misses") << line("A", "three") + b << onlyB << 1;
        QTest::newRow("fraction for misses") << line("A", "3.5") << none << 1;
        QTest::newRow("plus sign on misses") << line("A", "+3") << none << 1;
        QTest::newRow("misses above qint16") << line("A", "32768") + b << onlyB << 1;
        QTest::newRow("misses below qint16") << line("A", "-32769") << none << 1;
        QTest::newRow("misses with many digits") << line("A", "123456789012345678901234567890") << none << 1;
        QTest::newRow("file ends inside a record") << a + "\"B\",\"15:41:24\",3" << onlyA << 1;
        QTest::newRow("short line before a record") << "\"X\",\"15:41:24\",3\r\n" + b << onlyB << 1;
        QTest::newRow("record broken in two")
            << a + "\"B\",\"15:41:24\",3\r\n\"0:35:07\",\"0.73\x95\x62\",\"\x81\x9b\",\"\"\r\n" << ab << 0;
        QTest::newRow("record broken after a comma")
            << "\"A\",\"15:41:24\",3,\r\n\"0:35:07\",\"0.73\x95\x62\",\"\x81\x9b\",\"\"\r\n" + b << ab << 0;
        QTest::newRow("record broken in three")
            << QByteArray("\"A\"\r\n\"15:41:24\",3,\"0:35:07\"\r\n\"0.73\x95\x62\",\"\x81\x9b\",\"\"") << onlyA << 0;
        QTest::newRow("record broken over seven lines")
            << a + QByteArray(bNoEnd).replace(",", "\n") + "\n" + a << QStringList{"A", "B", "A"} << 0;
        QTest::newRow("pieces that make no record")
            << "\"X\",\"15:41:24\",3\r\n\"Y\",\"15:41:24\",3\r\n" + b << onlyB << 2;
        QTest::newRow("two records on a line") << aNoEnd + "," + b << ab << 0;
        QTest::newRow("three records on a line") << aNoEnd + "," + aNoEnd + "," + bNoEnd << QStringList{"A", "A", "B"}
                                                 << 0;
        QTest::newRow("two on a line, second bad") << aNoEnd + "," + line("X", "x") << onlyA << 1;
        QTest::newRow("eight items") << aNoEnd + ",\"\"\r\n" + b << onlyB << 1;
        QTest::newRow("two records, no comma between") << aNoEnd + b << none << 1;
        QTest::newRow("unclosed quote") << "\"A,\"15:41:24\",3\r\n" + b << onlyB << 1;
        QTest::newRow("unclosed quote at the end") << a + "\"B" << onlyA << 1;
        QTest::newRow("text after a closing quote") << line("A\"x") + b << onlyB << 1;
        QTest::newRow("text between a closing quote and the comma") << "\"A\"x" + a.sliced(3) + b << onlyB << 1;
        QTest::newRow("doubled quote is no escape") << line("A\"\"B") << none << 1;
        QTest::newRow("quote inside an unquoted text")
            << QByteArray("A\"B,15:41:24,3,0:35:07,x,y,z\r\n") + b << onlyB << 1;
        QTest::newRow("only commas") << QByteArray(",,,,,,\r\n") + b << onlyB << 1;
        QTest::newRow("lone lead byte") << line("A\x81") + b << onlyB << 1;
        QTest::newRow("lead byte before the closing quote") << line("\x95") << none << 1;
        QTest::newRow("byte 80 is not code page 932") << line("A\x80") + b << onlyB << 1;
        QTest::newRow("byte FD is not code page 932") << line("\xfd" "A") + b << onlyB << 1;
        QTest::newRow("bad trail byte") << line("\x81\x7f") + b << onlyB << 1;
        QTest::newRow("random bytes") << QByteArray("\x00\xff\xfe,,,\"\r\n\x81\x81\x81,\x1a\n", 15) + b << onlyB << 2;
    }

    void brokenFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, dates);
        QFETCH(int, unreadable);

        const Decoded d = decodeAll(bytes);
        QCOMPARE(datesOf(d.records), dates);
        QCOMPARE(d.report.records, dates.size());
        QCOMPARE(d.report.unreadableLines, unreadable);
        // Whatever was read is a whole record: the rest of its items came through too.
        for (const HistoryRecord& r : d.records) {
            QCOMPARE(r.timeText, QStringLiteral("15:41:24"));
            QCOMPARE(r.misses, qint16(3));
            QCOMPARE(r.playTime, QStringLiteral("0:35:07"));
            QCOMPARE(r.perCorrect, QStringLiteral("0.73秒"));
            QCOMPARE(r.hintMark, QStringLiteral("○"));
            QCOMPARE(r.eraseMark, QString());
        }
    }

    // No item longer than the longest a record could hold reaches the table:
    // its line is unreadable, and the lines around it are read as ever.
    void itemLength_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("unreadable");

        const QByteArray a = line("A");
        const QByteArray b = line("B");
        const auto bytes = [](qsizetype n, char c = 'x') { return QByteArray(n, c); };
        const QByteArray max = bytes(HistoryFile::kMaxItemBytes);
        const QByteArray over = bytes(HistoryFile::kMaxItemBytes + 1);
        // The bound is in bytes of the file, not in characters: each of these takes two, so half
        // as many fill it.
        const QByteArray marks = QByteArray("\x81\x9b").repeated(HistoryFile::kMaxItemBytes / 2);

        QTest::newRow("quoted item at the bound") << line(max) << 1 << 0;
        QTest::newRow("quoted item a byte over") << a + line(over) + b << 2 << 1;
        QTest::newRow("unquoted item a byte over") << a + over + ",1:00,3,p,c,h,e\r\n" + b << 2 << 1;
        QTest::newRow("two-byte characters at the bound") << line(marks) << 1 << 0;
        QTest::newRow("two-byte characters over") << a + line(marks + "\x81\x9b") + b << 2 << 1;
        // The blanks are dropped before the item is measured. Counted with them it would be four
        // bytes too long.
        QTest::newRow("blanks around do not count") << "  " + max + "  ,1:00,3,p,c,h,e\r\n" << 1 << 0;
        QTest::newRow("10 MB item") << a + line(bytes(10 * 1000 * 1000)) + b << 2 << 1;
        // The long item sits in the second half, so the first half finds nothing to join. Both
        // lines count, and only B is read.
        QTest::newRow("long item in a record broken over lines")
            << "\"A\",\"15:41:24\",3\r\n\"" + over + "\",\"0.73\x95\x62\",\"\x81\x9b\",\"\"\r\n" + b << 1 << 2;
        // The one record is B's. The long item costs the whole line, including the good record in
        // front of it.
        QTest::newRow("long item on a line of two records") << a.chopped(2) + "," + line(over) + b << 1 << 1;
    }

    void itemLength()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, records);
        QFETCH(int, unreadable);
        const Decoded d = decodeAll(bytes);
        QCOMPARE(d.report.records, records);
        QCOMPARE(d.report.unreadableLines, unreadable);
        for (const HistoryRecord& r : d.records) {
            // A code page 932 character takes one or two bytes and becomes one QChar, so the text
            // can't have more units than the item had bytes.
            for (const QString* text : {&r.dateText, &r.timeText, &r.playTime, &r.perCorrect, &r.hintMark, &r.eraseMark})
                QVERIFY(text->size() <= HistoryFile::kMaxItemBytes);
        }
    }

    // A leading byte-order mark is no part of the first record; anywhere
    // else it is a damaged line's.
    void byteOrderMark_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<int>("unreadable");
        QTest::addColumn<bool>("mark");

        const QByteArray bom = "\xef\xbb\xbf";
        QTest::newRow("before the first record") << bom + line("A") + line("B") << QStringList{"A", "B"} << 0 << true;
        // The mark is taken off before lines are counted, so nothing is left that could be
        // unreadable.
        QTest::newRow("alone") << bom << QStringList() << 0 << true;
        QTest::newRow("before a blank line") << bom + "\r\n" + line("B") << QStringList{"B"} << 1 << true;
        QTest::newRow("before the second record") << line("A") + bom + line("B") << QStringList{"A"} << 1 << false;
        // Only one mark is taken off. The second stands before A's opening quote and damages that
        // line.
        QTest::newRow("twice") << bom + bom + line("A") << QStringList() << 1 << true;
        QTest::newRow("half a mark") << "\xef\xbb" + line("A") << QStringList() << 1 << false;
    }

    void byteOrderMark()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, dates);
        QFETCH(int, unreadable);
        QFETCH(bool, mark);
        const Decoded d = decodeAll(bytes);
        QCOMPARE(datesOf(d.records), dates);
        QCOMPARE(d.report.unreadableLines, unreadable);
        QCOMPARE(d.report.byteOrderMark, mark);
    }

    // A history an editor saved as UTF-8 is told as such, but only where its
    // lines do not read as code page 932.
    void utf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("utf8");

        // The three-byte 秒 and ○ each end in a byte that code page 932 takes for a lead byte, 92
        // and 8b. The closing quote can't complete it, so the line does not read.
        const QByteArray utf8Line = "\"2005/8/7\",\"15:41:24\",3,\"0:35:07\",\"0.73\xe7\xa7\x92\",\"\xe2\x97\x8b\",\"\"\r\n";
        QTest::newRow("UTF-8") << utf8Line + utf8Line << 0 << true;
        QTest::newRow("UTF-8 with a byte-order mark") << "\xef\xbb\xbf" + utf8Line << 0 << true;
        QTest::newRow("UTF-8, LF line ends") << utf8Line.chopped(2) + "\n" << 0 << true;
        QTest::newRow("code page 932") << line("A") + line("B") << 2 << false;
        QTest::newRow("code page 932 and a damaged line") << line("A") + "garbage\r\n" << 1 << false;
        // Plain ASCII is valid UTF-8 as well, but says nothing about the encoding. The next row
        // shows that a byte-order mark does not change that.
        QTest::newRow("ASCII only, damaged") << QByteArray("garbage\r\n") << 0 << false;
        QTest::newRow("byte-order mark and ASCII damage") << QByteArray("\xef\xbb\xbfgarbage\r\n") << 0 << false;
        // One byte that is not UTF-8 is enough to withhold the verdict, even with a whole UTF-8
        // line before it.
        QTest::newRow("invalid UTF-8 and damage") << utf8Line + "\xff\r\n" << 0 << false;
        // Two UTF-8 characters that are also two valid code page 932 ones: the
        // line reads, so nothing is said.
        QTest::newRow("reads as both") << QByteArray("\"\xe3\x81\x82\xe3\x81\x82\",\"\",0,\"\",\"\",\"\",\"\"\r\n") << 1 << false;
    }

    void utf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, records);
        QFETCH(bool, utf8);
        const Decoded d = decodeAll(bytes);
        QCOMPARE(d.report.records, records);
        QCOMPARE(d.report.readsAsUtf8, utf8);
    }

    void nulStaysInTheText()
    {
        static const char raw[] = "\"A\0B\",\"t\",1,\"p\",\"c\",\"h\",\"e\"\r\n";
        // sizeof counts the zero byte inside the text, where strlen would stop, and also the
        // terminator, which the 1 takes off.
        const QByteArray bytes(raw, sizeof raw - 1);
        const Decoded d = decodeAll(bytes);
        QCOMPARE(d.records.size(), 1);
        QCOMPARE(d.records[0].dateText, QString::fromLatin1("A\0B", 3));
        QCOMPARE(HistoryFile::encode(d.records), bytes);
    }

    void necSelectedCharactersReadAsTheSameText()
    {
        // Two codes for one character: the reader takes both, the writer uses one.
        const Decoded d = decodeAll(QByteArray("\"\xed\x40\",\"\xee\xef\",0,\"\",\"\",\"\",\"\"\r\n"));
        QCOMPARE(d.records.size(), 1);
        QCOMPARE(d.records[0].dateText, QStringLiteral("纊"));
        QCOMPARE(d.records[0].timeText, QStringLiteral("ⅰ"));
        // The text comes back the same but the bytes do not: ed 40 is written as fa 5c, and ee ef
        // as fa 40.
        QCOMPARE(HistoryFile::encode(d.records), QByteArray("\"\xfa\x5c\",\"\xfa\x40\",0,\"\",\"\",\"\",\"\"\r\n"));
    }

    void everyLineIsCountedAtMostOnce()
    {
        // Each short line starts a join that fails, and is then skipped alone.
        QByteArray bytes;
        // Joined lines hold 2, 4, 6, then 8 items and so never exactly seven. If a failed join
        // counted all its lines, the total would go past 50.
        for (int i = 0; i < 50; ++i)
            bytes += "\"X\",1\r\n";
        const Decoded d = decodeAll(bytes);
        QCOMPARE(d.report.records, 0);
        QCOMPARE(d.report.unreadableLines, 50);
    }

    // Good lines among lines that can never be read, in random order: every
    // good one is read, every bad one counted once.
    void randomMixturesAreCountedExactly()
    {
        // None of these is a sound but short piece, which could join the line after it and upset
        // the count. They are damaged, blank, too long, or complete with a number that can't be
        // used.
        const QByteArray bad[] = {"\"unclosed\r\n", "\"A\",\"B\"x,3\r\n", "1,2,3,4,5,6,7,8\r\n", "\r\n",
                                  line("A", "many"), line("A", "40000")};
        // The fixed seed gives the same files on every run, so a failure can be repeated.
        QRandomGenerator random(48);
        for (int round = 0; round < 300; ++round) {
            QByteArray bytes;
            QStringList dates;
            int unreadable = 0;
            // Between 0 and 29 lines, so empty files occur too. Counting down gives each good line
            // of a round a date of its own.
            for (int i = random.bounded(30); i > 0; --i) {
                if (random.bounded(2)) {
                    dates << QString::number(i);
                    bytes += line(qPrintable(dates.last()));
                } else {
                    bytes += bad[random.bounded(int(std::size(bad)))];
                    ++unreadable;
                }
            }
            const Decoded d = decodeAll(bytes);
            QCOMPARE(datesOf(d.records), dates);
            QCOMPARE(d.report.records, dates.size());
            QCOMPARE(d.report.unreadableLines, unreadable);
        }
    }

    void randomInputReadsBackAsRead()
    {
        // Bytes drawn mostly from what matters to the reader; whatever it makes
        // of them, writing that and reading it again gives the same records.
        static const char alphabet[] = "\"\"\",,,\r\n3-0 A\x81\x9b\x95\x62\x80\xfd\xed\x40\xb1";
        QRandomGenerator random(932);
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes(random.bounded(120), Qt::Uninitialized);
            // The array starts out uninitialized, so every byte has to be set here. The index
            // stops before the literal's terminating zero.
            for (char& c : bytes)
                c = alphabet[random.bounded(int(sizeof alphabet) - 1)];
            const Decoded first = decodeAll(bytes);
            QVERIFY2(first.report.unreadableLines <= linesIn(bytes), qPrintable(bytes.toHex(' '))); // once each at most
            QCOMPARE(first.report.records, first.records.size());
            const QByteArray written = HistoryFile::encode(first.records);
            const Decoded second = decodeAll(written);
            // What the writer makes must read without loss, however damaged the bytes were that
            // the records came from.
            QCOMPARE(second.report.unreadableLines, 0);
            // Compared by hand so that a failure prints the input bytes, which a plain comparison
            // of the lists would not show.
            if (second.records != first.records)
                QFAIL(qPrintable("not read back: " + bytes.toHex(' ')));
            QCOMPARE(HistoryFile::encode(second.records), written);
        }
    }
};

// A main function with a QCoreApplication only, so the tests run without a display.
QTEST_GUILESS_MAIN(HistoryReaderTest)
#include "history_reader_test.moc"
