// SPDX-License-Identifier: GPL-3.0-or-later
#include "csv.h"

#include <QTest>

using namespace Statistics;

namespace {

const QString kHeader = QStringLiteral("回,日時,ミス,プレイ時間,プレイ時間（秒）,1正解当り（秒）,ヒント,数字消し,"
                                       "5回平均（秒）,12回平均（秒）");

// A table row's cells: 日付, 時間, ミス, プレイ時間, 1正解当り, ヒント, 数字消し.
using Row = QStringList;

struct Read {
    std::vector<Game> games;
    QStringList times;
};

Read readRows(const QList<Row>& rows)
{
    Read read;
    for (int i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const auto game = readGame(i + 1, r[0], r[2], r[3], r[4], r[5], r[6]);
        if (game) {
            read.games.push_back(*game);
            read.times << r[1];
        }
    }
    return read;
}

Row row(const QString& time)
{
    return {QStringLiteral("2026/12/20"), QStringLiteral("9:00:00"), QStringLiteral("0"), time,
            QStringLiteral("1.00秒"), QString(), QString()};
}

QStringList lines(const QByteArray& csv)
{
    QStringList l = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

} // namespace

class CsvTest : public QObject {
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
    void quoting_data();
    void quoting();
    void averages_data();
    void averages();
    void encoding();
};

void CsvTest::rows_data()
{
    QTest::addColumn<QList<Row>>("table");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none") << QList<Row>{} << QStringList{kHeader};
    QTest::newRow("marks and times")
        << QList<Row>{{"2026/12/20", "20:14:03", "4", "1:12:45", "1.50秒", "○", ""},
                      {"2026/12/21", "7:45:30", "0", "0:49:62", "1.02秒", "○", "○"},
                      {"2026/12/22", "12:30:18", "1", "0:44:07", "", "", "○"}}
        << QStringList{kHeader, "1,2026-12-20T20:14:03,4,1:12:45,72.45,1.50,○,,,",
                       "2,2026-12-21T07:45:30,0,0:49:62,49.62,1.02,○,○,,",
                       "3,2026-12-22T12:30:18,1,0:44:07,44.07,,,○,,"};
    QTest::newRow("unreadable row left out, odd date and time")
        << QList<Row>{{"2026/12/20", "noon", "2", "0:58:09", "1.21秒", "", ""},
                      {"2026/12/23", "9:00:00", "0", "fast", "0.00秒", "○", ""},
                      {"someday", "9:10:00", "5", "10:40:00", "0.83秒", "", ""}}
        << QStringList{kHeader, "1,2026-12-20,2,0:58:09,58.09,1.21,,,,", "2,,5,10:40:00,640.00,0.83,,,,"};
}

void CsvTest::rows()
{
    QFETCH(QList<Row>, table);
    QFETCH(QStringList, expected);
    const Read read = readRows(table);
    QCOMPARE(lines(csvText(read.games, read.times)), expected);
}

void CsvTest::quoting_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "0:44:07" << "0:44:07";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("comma") << "1,000" << "\"1,000\"";
    QTest::newRow("quote") << "a \"b\"" << "\"a \"\"b\"\"\"";
    QTest::newRow("line end") << "a\r\nb" << "\"a\r\nb\"";
    QTest::newRow("line feed") << "a\nb" << "\"a\nb\"";
    QTest::newRow("spaces kept") << " a " << " a ";
}

void CsvTest::quoting()
{
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QCOMPARE(csvField(field), expected);
}

void CsvTest::averages_data()
{
    QTest::addColumn<int>("games");
    QTest::addColumn<int>("first");
    QTest::addColumn<QStringList>("of5");  // of the rows from `first` on
    QTest::addColumn<QStringList>("of12");
    // Play times 10, 11, 12... seconds: the mean of 5 without its best and
    // worst is its middle three's, the time of the third from the last.
    QTest::newRow("first of 5") << 6 << 0 << QStringList{"", "", "", "", "12.00", "13.00"}
                                << QStringList{"", "", "", "", "", ""};
    QTest::newRow("first of 12") << 13 << 10 << QStringList{"18.00", "19.00", "20.00"}
                                 << QStringList{"", "15.50", "16.50"};
    QTest::newRow("range from late on") << 20 << 18 << QStringList{"26.00", "27.00"}
                                        << QStringList{"22.50", "23.50"};
}

void CsvTest::averages()
{
    QFETCH(int, games);
    QFETCH(int, first);
    QFETCH(QStringList, of5);
    QFETCH(QStringList, of12);
    QList<Row> table;
    for (int i = 0; i < games; ++i)
        table << row(QStringLiteral("0:%1:00").arg(10 + i, 2, 10, QLatin1Char('0')));
    const Read read = readRows(table);
    const QStringList l = lines(csvText(read.games, read.times, first));
    QCOMPARE(l.size(), games - first + 1);
    for (int i = 1; i < l.size(); ++i) {
        const QStringList fields = l[i].split(u',');
        QCOMPARE(fields[0], QString::number(first + i));
        QCOMPARE(fields[8], of5[i - 1]);
        QCOMPARE(fields[9], of12[i - 1]);
    }
}

void CsvTest::encoding()
{
    const Read read = readRows({row(QStringLiteral("0:30:00"))});
    const QByteArray csv = csvText(read.games, read.times);
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    QVERIFY(csv.endsWith("\r\n"));
    QCOMPARE(csv.count("\r\n"), 2);
    QCOMPARE(csv.count('\n'), 2);
    QVERIFY(csv.contains(QStringLiteral("ヒント").toUtf8()));
}

QTEST_APPLESS_MAIN(CsvTest)
#include "csv_test.moc"
