// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics window's files: the names chosen, the CSV of the chart's
// games, the picture's header, and saves that fail keeping the old file.
#include "export.h"

#include "statisticsmodule.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include "resourcelimit.h"
#endif

namespace {

// A table of rows in the history table's columns: 回, 日付, 時間, ミス,
// プレイ時間, 1正解当り, ヒント, 数字消し.
class Rows : public HistoryRows {
public:
    explicit Rows(QList<QStringList> rows) : m_rows(std::move(rows)) {}
    int count() const override { return static_cast<int>(m_rows.size()); }
    QString cell(int row, int column) const override { return m_rows.value(row - 1).value(column); }
    std::optional<Play> play(int) const override { return std::nullopt; }

private:
    QList<QStringList> m_rows;
};

const Rows kRows({{"1", "2026/12/20", "20:14:03", "4", "1:12:45", "1.50秒", "○", ""},
                  {"2", "2026/12/21", "7:45:30", "0", "0:49:62", "1.02秒", "", ""},
                  {"3", "2026/12/22", "12:30:18", "1", "0:44:07", "0.92秒", "○", ""},
                  {"4", "2026/12/22", "12:31:00", "3", "0:50:00", "1.04秒", "○", ""},
                  {"5", "2026/12/23", "9:10:00", "5", "0:40:00", "0.83秒", "○", ""},
                  {"6", "2026/12/23", "9:20:00", "2", "0:42:00", "0.87秒", "○", ""}});

// The chart of the hint-only games, the range from its `first`.
Export::Chart chartOf(int first, int end = -1)
{
    Export::Chart chart;
    chart.rows = &kRows;
    for (int row = 1; row <= kRows.count(); ++row) {
        const auto game = Statistics::readGame(row, kRows.cell(row, 1), kRows.cell(row, 3), kRows.cell(row, 4),
                                               kRows.cell(row, 5), kRows.cell(row, 6), kRows.cell(row, 7));
        if (game && Statistics::inGroup(*game, Statistics::Group::HintOnly))
            chart.games.push_back(*game);
    }
    chart.first = first;
    chart.end = end;
    chart.group = Statistics::groupName(Statistics::Group::HintOnly);
    chart.range = QStringLiteral("すべて");
    chart.today = QDate(2026, 12, 23);
    return chart;
}

// Both for the POSIX-only case below.
[[maybe_unused]] QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
}

[[maybe_unused]] void write(const QString& path, const QByteArray& data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), data.size());
}

QImage chartImage()
{
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::blue);
    return image;
}

} // namespace

class StatisticsExportTest : public QObject {
    Q_OBJECT
private slots:
    void suffixAdded_data();
    void suffixAdded();
    void savesWithTheSuffix_data();
    void savesWithTheSuffix();
    void csvOfTheChartsGames();
    void headerOfThePicture();
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
    void unwritableFolder();
    void dialogInTheHistorysFolder();
};

void StatisticsExportTest::suffixAdded_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << "/tmp/成績" << ".csv" << "/tmp/成績.csv";
    QTest::newRow("present") << "/tmp/成績.csv" << ".csv" << "/tmp/成績.csv";
    QTest::newRow("upper case") << "/tmp/A.PNG" << ".png" << "/tmp/A.PNG";
    QTest::newRow("another one") << "/tmp/a.txt" << ".csv" << "/tmp/a.txt.csv";
    QTest::newRow("dotted folder") << "/tmp/a.csv/b" << ".csv" << "/tmp/a.csv/b.csv";
    QTest::newRow("picture") << "chart" << ".png" << "chart.png";
    QTest::newRow("nothing chosen") << "" << ".png" << "";
}

void StatisticsExportTest::suffixAdded()
{
    QFETCH(QString, chosen);
    QFETCH(QString, suffix);
    QFETCH(QString, expected);
    QCOMPARE(Export::withSuffix(chosen, suffix), expected);
}

void StatisticsExportTest::savesWithTheSuffix_data()
{
    QTest::addColumn<bool>("csv");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("saved");
    QTest::newRow("csv") << true << "games" << "games.csv";
    QTest::newRow("csv named so") << true << "games.csv" << "games.csv";
    QTest::newRow("png") << false << "chart" << "chart.png";
    QTest::newRow("png named so") << false << "chart.png" << "chart.png";
}

void StatisticsExportTest::savesWithTheSuffix()
{
    QFETCH(bool, csv);
    QFETCH(QString, name);
    QFETCH(QString, saved);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString failure = csv ? Export::saveCsv(dir.filePath(name), chartOf(0))
                                : Export::saveImage(dir.filePath(name), chartOf(0), chartImage(), QApplication::font());
    QCOMPARE(failure, QString());
    QVERIFY(QFileInfo::exists(dir.filePath(saved)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{saved});
    if (!csv)
        QVERIFY(!QImage(dir.filePath(saved)).isNull());
}

void StatisticsExportTest::csvOfTheChartsGames()
{
    // The time of day comes from the table's 時間; rows 1, 3 to 6 have the
    // hint only; the range from the group's third game on.
    const QStringList lines = QString::fromUtf8(Export::csvOf(chartOf(2)).mid(3)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines, (QStringList{"回,日時,ミス,プレイ時間,プレイ時間（秒）,1正解当り（秒）,ヒント,数字消し,"
                                 "5回平均（秒）,12回平均（秒）",
                                 "3,2026-12-22T12:31:00,3,0:50:00,50.00,1.04,○,,,",
                                 "4,2026-12-23T09:10:00,5,0:40:00,40.00,0.83,○,,,",
                                 "5,2026-12-23T09:20:00,2,0:42:00,42.00,0.87,○,,45.36,",
                                 ""}));
    // A span of days that ends before the group's last game.
    const QStringList span = QString::fromUtf8(Export::csvOf(chartOf(1, 3)).mid(3)).split(QStringLiteral("\r\n"));
    QCOMPARE(span.mid(1), (QStringList{"2,2026-12-22T12:30:18,1,0:44:07,44.07,0.92,○,,,",
                                       "3,2026-12-22T12:31:00,3,0:50:00,50.00,1.04,○,,,", ""}));
    // No game in the range: the header alone.
    QCOMPARE(QString::fromUtf8(Export::csvOf(chartOf(5, 5)).mid(3)).count(QStringLiteral("\r\n")), 1);
}

void StatisticsExportTest::headerOfThePicture()
{
    QCOMPARE(Export::headerText(chartOf(0)),
             QStringLiteral("ヒントあり・数字消しなし　すべて　ベスト 0:40:00　5回平均 0:45:36　12回平均 —　2026/12/23"));
    // The range's games only: the last two.
    QCOMPARE(Export::headerText(chartOf(3)),
             QStringLiteral("ヒントあり・数字消しなし　すべて　ベスト 0:40:00　5回平均 —　12回平均 —　2026/12/23"));
    QCOMPARE(Export::headerText(chartOf(1, 2)),
             QStringLiteral("ヒントあり・数字消しなし　すべて　ベスト 0:44:07　5回平均 —　12回平均 —　2026/12/23"));
    const QImage chart = chartImage();
    const QImage image = Export::withHeader(chart, Export::headerText(chartOf(0)), QApplication::font());
    QCOMPARE(image.width(), chart.width());
    QVERIFY(image.height() > chart.height());
    // The chart below the header, as it was.
    QCOMPARE(image.copy(0, image.height() - chart.height(), chart.width(), chart.height()).convertToFormat(chart.format()),
             chart);
}

void StatisticsExportTest::failedSaveKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("csv");
    QTest::newRow("csv") << true;
    QTest::newRow("png") << false;
}

void StatisticsExportTest::failedSaveKeepsTheOldFile()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, csv);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(csv ? QStringLiteral("games.csv") : QStringLiteral("chart.png"));
    const QByteArray old = "the player's own file";
    write(path, old);
    QString failure;
    {
        // Writes beyond 16 bytes fail as on a full disk.
        ResourceLimit limit(RLIMIT_FSIZE, 16);
        failure = csv ? Export::saveCsv(path, chartOf(0))
                      : Export::saveImage(path, chartOf(0), chartImage(), QApplication::font());
    }
    QVERIFY2(failure.startsWith(QStringLiteral("%1 に保存できませんでした。").arg(QDir::toNativeSeparators(path))),
             qPrintable(failure + u' ' + contents(path)));
    QVERIFY2(failure.contains(QStringLiteral("理由: ")) && !failure.section(QStringLiteral("理由: "), 1).startsWith(u'\n'),
             qPrintable(failure));
    QVERIFY2(!failure.contains(QStringLiteral("Unknown error")), qPrintable(failure));
    QCOMPARE(contents(path), old);
    // No half-written file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
#else
    QSKIP("Resource limits are POSIX's");
#endif
}

void StatisticsExportTest::unwritableFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    const QString path = dir.filePath(QStringLiteral("no folder/games.csv"));
    QVERIFY(!Export::saveFile(path, "data", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(path));
}

void StatisticsExportTest::dialogInTheHistorysFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    std::unique_ptr<QFileDialog> dialog(Export::makeSaveDialog(nullptr, QStringLiteral("CSV で保存"), QStringLiteral("成績.csv"),
                                                               QStringLiteral("CSV ファイル (*.csv)"), QStringLiteral(".csv")));
    QDir::setCurrent(before);
    QCOMPARE(QFileInfo(dialog->directory().path()).canonicalFilePath(), QFileInfo(dir.path()).canonicalFilePath());
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->defaultSuffix(), QStringLiteral("csv"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("CSV で保存"));
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm")))
        QSKIP("No qtbase_ja.qm (Debian's qt6-translations-l10n)");
    // Qt's own buttons speak Japanese.
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QStringList texts;
    for (QAbstractButton* b : buttons->buttons())
        texts << b->text();
    QVERIFY2(texts.contains(QStringLiteral("保存(&S)")) && texts.contains(QStringLiteral("キャンセル")),
             qPrintable(texts.join(u' ')));
}

QTEST_MAIN(StatisticsExportTest)
#include "statistics_export_test.moc"
