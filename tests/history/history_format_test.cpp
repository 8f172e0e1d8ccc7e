// SPDX-License-Identifier: GPL-3.0-or-later
// What the writer puts in date.txt, byte for byte, and that what it writes
// reads back unchanged.
#include "historyfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Opened without QIODevice::Text, so the CR LF line ends arrive as they are on disk, also on
// Windows. A file that can't be opened ends the whole run through qFatal: QVERIFY returns without
// a value and so can't be used in a function that returns one.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(QUIMBEL_TEST_DATA "/history/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// The values stand in the order of the items on a line. Encoded they take 52 bytes: 50 for the
// seven items and their six commas, with 秒 and ○ at two bytes each, then CR LF.
HistoryRecord exampleRecord()
{
    return {QStringLiteral("2005/8/7"), QStringLiteral("15:41:24"), 3, QStringLiteral("0:35:07"),
            QStringLiteral("0.73秒"), QStringLiteral("○"), QString()};
}

// Gathers what decode hands to its callback, one record at a time and in file order. The counts
// come back separately in the report, so a test can hold one against the other; pass null where
// only the records matter.
QList<HistoryRecord> decodeAll(QByteArrayView bytes, HistoryFile::DecodeReport* report = nullptr)
{
    QList<HistoryRecord> records;
    const auto r = HistoryFile::decode(bytes, [&](const HistoryRecord& record) { records.append(record); });
    if (report)
        *report = r;
    return records;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data first fills the table for
// the slot of the same name, which then runs once per row. The class has no fields, so no test
// depends on what another left behind.
class HistoryFormatTest : public QObject
{
    Q_OBJECT

private slots:
    void exampleLineIsTheFixture()
    {
        const QByteArray expected = fixture("example-record.txt");
        QCOMPARE(expected.size(), 52);
        QCOMPARE(HistoryFile::encodeLine(exampleRecord()), expected);
        QCOMPARE(HistoryFile::encode({exampleRecord()}), expected);
    }

    void items_data()
    {
        QTest::addColumn<HistoryRecord>("record");
        QTest::addColumn<QByteArray>("expected");

        const HistoryRecord base = exampleRecord();
        HistoryRecord r = base;
        r.hintMark.clear();
        // 秒 is the bytes 95 62, and the second is also the ASCII letter b. A hex escape swallows
        // every hex digit after it, so text starting with 0-9 or a-f must go into a separate
        // literal; here a quote follows and ends it.
        QTest::newRow("both marks empty") << r << QByteArray("\"2005/8/7\",\"15:41:24\",3,\"0:35:07\",\"0.73"
                                                             "\x95\x62"
                                                             "\",\"\",\"\""
                                                             "\r\n");
        r = base;
        r.misses = 0;
        QTest::newRow("no misses, unquoted") << r << QByteArray("\"2005/8/7\",\"15:41:24\",0,\"0:35:07\","
                                                                  "\"0.73\x95\x62\",\"\x81\x9b\",\"\"\r\n");
        r.misses = -7;
        QTest::newRow("negative misses") << r << QByteArray("\"2005/8/7\",\"15:41:24\",-7,\"0:35:07\","
                                                              "\"0.73\x95\x62\",\"\x81\x9b\",\"\"\r\n");
        // The lowest value a qint16 holds; its minus sign and five digits must come out whole.
        r.misses = -32768;
        QTest::newRow("lowest misses") << r << QByteArray("\"2005/8/7\",\"15:41:24\",-32768,\"0:35:07\","
                                                            "\"0.73\x95\x62\",\"\x81\x9b\",\"\"\r\n");
        r = base;
        r.eraseMark = QStringLiteral("○");
        QTest::newRow("both marks") << r << QByteArray("\"2005/8/7\",\"15:41:24\",3,\"0:35:07\","
                                                         "\"0.73\x95\x62\",\"\x81\x9b\",\"\x81\x9b\"\r\n");
        // Nothing is escaped, so the writer keeps quotes and line ends out of texts.
        r = base;
        // The quote becomes an apostrophe, and CR and LF become one space each, so "1\r\n2" turns
        // into "1  2" with two spaces.
        r.dateText = QStringLiteral("a\"b");
        r.playTime = QStringLiteral("1\r\n2");
        QTest::newRow("quote and line end guarded")
            << r << QByteArray("\"a'b\",\"15:41:24\",3,\"1  2\","
                               "\"0.73\x95\x62\",\"\x81\x9b\",\"\"\r\n");
        // A default record still gives a full line: six empty pairs of quotes, and 0 for the
        // misses.
        r = HistoryRecord();
        QTest::newRow("all empty") << r << QByteArray("\"\",\"\",0,\"\",\"\",\"\",\"\""
                                                      "\r\n");
    }

    void items()
    {
        QFETCH(HistoryRecord, record);
        QFETCH(QByteArray, expected);
        QCOMPARE(HistoryFile::encodeLine(record), expected);
    }

    // The reader takes no longer item, so the writer cuts a text to fit,
    // never inside a two-byte character.
    void longTextsAreCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("item");
        const int max = int(HistoryFile::kMaxItemBytes);
        QTest::newRow("at the bound") << QString(max, u'x') << QByteArray(max, 'x');
        QTest::newRow("a byte over") << QString(max + 1, u'x') << QByteArray(max, 'x');
        // The text is twice the bound in bytes, so half of its characters stay. Were the bound
        // odd, the division would round down and leave the last byte unused.
        QTest::newRow("two-byte characters") << QStringLiteral("○").repeated(max) << QByteArray("\x81\x9b").repeated(max / 2);
        // max - 1 letters and one two-byte character make max + 1 bytes. The character goes as a
        // whole, which leaves the item one byte short of the bound.
        QTest::newRow("a two-byte character across the bound")
            << QString(max - 1, u'x') + QStringLiteral("○") << QByteArray(max - 1, 'x');
        // The bound counts encoded bytes: ｱ is the single byte b1, so max of them fit, where only
        // half as many ○ do.
        QTest::newRow("half-width katakana are one byte") << QStringLiteral("ｱ").repeated(max + 3)
                                                          << QByteArray(max, '\xb1');
    }

    void longTextsAreCut()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, item);
        HistoryRecord r = exampleRecord();
        r.playTime = text;
        const QByteArray line = HistoryFile::encodeLine(r);
        QCOMPARE(line, "\"2005/8/7\",\"15:41:24\",3,\"" + item + "\",\"0.73\x95\x62\",\"\x81\x9b\",\"\"\r\n");
        HistoryFile::DecodeReport report;
        const QList<HistoryRecord> back = decodeAll(line, &report);
        QCOMPARE(report.unreadableLines, 0);
        QCOMPARE(back.size(), 1);
        // Compared as bytes and not with r, since r still holds the uncut text. A line that was
        // cut once must come through a second encoding unchanged.
        QCOMPARE(HistoryFile::encode(back), line);
    }

    void markAndSecondsAreTwoBytesEach()
    {
        const QByteArray line = HistoryFile::encodeLine(exampleRecord());
        QVERIFY(line.endsWith("\"\x81\x9b\",\"\"\r\n"));
        QVERIFY(line.contains("0.73\x95\x62\""));
        // The empty last item equals the null QString of the example, as QString's comparison
        // treats null and empty alike.
        QCOMPARE(decodeAll(line), QList<HistoryRecord>{exampleRecord()});
    }

    void fixturesReadAndWriteBackIdentically_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("records");
        // Qt Test turns a plain literal into a QString, which is why the column has that type; a
        // QByteArray column needs its values spelled out.
        QTest::newRow("example") << "example-record.txt" << 1;
        QTest::newRow("three, Windows characters") << "three-records.txt" << 3;
    }

    void fixturesReadAndWriteBackIdentically()
    {
        QFETCH(QString, name);
        QFETCH(int, records);
        const QByteArray bytes = fixture(qPrintable(name));
        HistoryFile::DecodeReport report;
        const QList<HistoryRecord> read = decodeAll(bytes, &report);
        QCOMPARE(report.records, records);
        QCOMPARE(report.unreadableLines, 0);
        QCOMPARE(read.size(), records);
        // Some characters, such as Ⅰ and ㈱, have more than one code in CP932. Comparing decoded
        // text would not notice the writer picking another code than the file had; comparing bytes
        // does.
        QCOMPARE(HistoryFile::encode(read), bytes);
    }

    void windowsCharactersComeBack()
    {
        const QList<HistoryRecord> read = decodeAll(fixture("three-records.txt"));
        QCOMPARE(read.size(), 3);
        QCOMPARE(read[0].misses, qint16(-12));
        QCOMPARE(read[0].perCorrect, QStringLiteral("15.08秒"));
        QCOMPARE(read[0].hintMark, QString());
        // Times are kept as text, so 99 seconds come back as written and are not carried into
        // minutes.
        QCOMPARE(read[1].playTime, QStringLiteral("0:00:99"));
        // The first character is the full-width tilde U+FF5E, as CP932 maps it, and not the wave
        // dash U+301C that looks much the same.
        QCOMPARE(read[2].dateText, QStringLiteral("～①髙﨑"));
        QCOMPARE(read[2].timeText, QStringLiteral("Ⅰ㈱纊"));
        QCOMPARE(read[2].misses, qint16(32767));
        // A comma inside quotes belongs to the text and does not start a new item.
        QCOMPARE(read[2].perCorrect, QStringLiteral("a,b c"));
        QCOMPARE(read[2].hintMark, QStringLiteral("ｱｲｳ"));
    }

    void writeReadWriteThroughTheFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(HistoryFile::kFileName);
        const QByteArray original = fixture("three-records.txt");
        QList<HistoryRecord> records = decodeAll(original);

        QVERIFY(HistoryFile::write(path, records).saved());
        QList<HistoryRecord> again;
        const auto report = HistoryFile::read(path, [&](const HistoryRecord& r) { again.append(r); });
        QCOMPARE(report.records, 3);
        // Every line was readable, so the read had no reason to put a copy aside.
        QVERIFY(report.keptCopy.isEmpty());
        QCOMPARE(again, records);
        // This write replaces a file that already exists, unlike the first one into the fresh
        // folder.
        QVERIFY(HistoryFile::write(path, again).saved());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), original);
    }

    void noRecordsIsZeroBytesLikeEmptying()
    {
        QCOMPARE(HistoryFile::encode({}), QByteArray());

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString written = dir.filePath("written.txt");
        const QString emptied = dir.filePath("emptied.txt");
        // Both files start with 52 bytes, so a size of zero further down shows that the old
        // content went.
        for (const QString& path : {written, emptied}) {
            QVERIFY(HistoryFile::write(path, QList<HistoryRecord>{exampleRecord()}).saved());
            QCOMPARE(QFileInfo(path).size(), 52);
        }
        QVERIFY(HistoryFile::write(written, QList<HistoryRecord>()).saved());
        QVERIFY(HistoryFile::empty(emptied).saved());
        // QFileInfo gives size 0 for a file that isn't there as well, so the sizes below prove
        // nothing without these checks.
        QVERIFY(QFileInfo::exists(written));
        QVERIFY(QFileInfo::exists(emptied));
        QCOMPARE(QFileInfo(written).size(), 0);
        QCOMPARE(QFileInfo(emptied).size(), 0);

        int records = 0;
        const auto report = HistoryFile::read(emptied, [&](const HistoryRecord&) { ++records; });
        // An emptied history counts as present with no records, which the report keeps apart from
        // having no file.
        QVERIFY(!report.missing);
        QCOMPARE(report.records, 0);
        QCOMPARE(records, 0);
    }
};

// Runs with a QCoreApplication, so the tests need no display. The moc include after it is required
// because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(HistoryFormatTest)
#include "history_format_test.moc"
