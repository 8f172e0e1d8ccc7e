// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"
#include "flexgrid.h"
#include "historyfile.h"
#include "historytable.h"
#include "pressesfile.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHeaderView>

#include "resourcelimit.h"

#include <cmath>

namespace {

// Two records as the program writes them: the first with the hint on and
// erasing off, the second the other way round.
QByteArray twoRecords()
{
    return testData(QStringLiteral("history/two-records.txt"));
}

// The alignment the view is asked to draw a cell with, from the models it uses.
Qt::Alignment drawnAlignment(const FlexGrid& grid, int row, int col)
{
    const QVariant value = row == 0
        ? grid.horizontalHeader()->model()->headerData(col, Qt::Horizontal, Qt::TextAlignmentRole)
        : grid.model()->index(row - 1, col).data(Qt::TextAlignmentRole);
    return Qt::Alignment(value.toInt());
}

QStringList rowOf(const FlexGrid& grid, int row)
{
    QStringList cells;
    for (int c = 0; c < FlexGrid::kCols; ++c)
        cells << grid.TextMatrix(row, c);
    return cells;
}

// A window that loaded the two records, on the screen.
std::unique_ptr<Form1> shownOverTwoRecords(const WindowFolder& folder)
{
    folder.write(twoRecords());
    auto window = std::make_unique<Form1>();
    window->show();
    return window;
}

// An answer for a box: a shutdown comes while it is open, and the box must
// be gone at once. Notes whether it went (else answers it, not to hang).
BoxWatch::Answer shutdownWhileOpen(Form1& w, bool* boxWent)
{
    return [&w, boxWent](QMessageBox& box) -> QAbstractButton* {
        w.shutdownRequested();
        *boxWent = !box.isVisible();
        return *boxWent ? nullptr : box.defaultButton();
    };
}

} // namespace

class HistoryTableTest : public QObject {
    Q_OBJECT
private slots:
    void missingFileIsAnEmptyHistory();
    void loadShowsEveryRecord();
    void headerAndCentring_data();
    void headerAndCentring();
    void appendAfterLoad_data();
    void appendAfterLoad();
    void closeAndReopenKeepsTable();
    void saveAgainWritesWhatDiffers_data();
    void saveAgainWritesWhatDiffers();
    void readersHearOfChanges();
    void closeWithHeaderOnlyLeavesEmptyFile();
    void closeDuringAGame_data();
    void closeDuringAGame();
    void recordFields_data();
    void recordFields();
    void marksFollowTheBoxesAtTheRecord();
    void clear_data();
    void clear();
    void clearByKey_data();
    void clearByKey();
    void failedSaveKeepsTheOldFile();
    void unopenableFileIsNotReplaced();
    void unreadableLinesAreKeptBeside();
    void whatTheLoadLeftOutIsTold_data();
    void whatTheLoadLeftOutIsTold();
    void fullHistoryDropsItsOldest();
    void fullHistoryToldOncePerRun();
    void oversizedFileKeepsTheNewest();
    void everyAllClearIsSavedAtOnce_data();
    void everyAllClearIsSavedAtOnce();
    void shutdownDuringTheAllClearBox();
    void shutdownDuringTheCloseBox();
    void shutdownNeverOpensABox();
    void damagedFileThatCannotBeKeptIsNeverReplaced();
    void clearMovesAnUnreadFileAside_data();
    void clearMovesAnUnreadFileAside();
    void pressesGoWithTheirRecords();
    void damagedPressesAreToldOnce_data();
    void damagedPressesAreToldOnce();
    void fullHistoryDropsTheOldestPresses();
    void pressesThatCannotBeSavedAreToldOnce();
    void pressesOfAnEditedHistory_data();
    void pressesOfAnEditedHistory();
};

void HistoryTableTest::missingFileIsAnEmptyHistory()
{
    WindowFolder folder;
    Form1 w;
    QCOMPARE(drive(w).mfg_Grid()->Rows(), 1);
    QCOMPARE(drive(w).rowNumber(), 1);
    QVERIFY(!folder.exists()); // nothing is written until the window closes
    drive(w).Grid_Add_Item();
    QCOMPARE(drive(w).mfg_Grid()->TextMatrix(1, 0), QStringLiteral("1"));
    w.close();
    QVERIFY(folder.exists());
    QCOMPARE(folder.read().count("\r\n"), 1);
}

void HistoryTableTest::loadShowsEveryRecord()
{
    WindowFolder folder;
    folder.write(twoRecords());
    Form1 w;
    const FlexGrid& grid = *drive(w).mfg_Grid();
    QCOMPARE(grid.Rows(), 3);
    QCOMPARE(rowOf(grid, 1), QStringList({"1", "2005/8/7", "15:41:24", "3", "0:35:07", "0.73秒", "○", ""}));
    QCOMPARE(rowOf(grid, 2), QStringList({"2", "2026/12/22", "9:05:00", "0", "1:00:42", "1.25秒", "", "○"}));
    QCOMPARE(grid.Row(), 2);
    QCOMPARE(grid.Col(), 7);
    QCOMPARE(drive(w).rowNumber(), 3);
    // The view shows the same, and cannot be edited.
    drive(w).mfg_Grid()->refreshView();
    QCOMPARE(grid.model()->rowCount(), 2);
    QCOMPARE(grid.model()->index(1, 5).data().toString(), QStringLiteral("1.25秒"));
    QVERIFY(!(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable));
    QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
}

void HistoryTableTest::headerAndCentring_data()
{
    QTest::addColumn<bool>("twoRecords");
    QTest::addColumn<bool>("append");
    QTest::addColumn<bool>("clear");
    QTest::addColumn<int>("rows");
    QTest::newRow("no history") << false << false << false << 1;
    QTest::newRow("two loaded") << true << false << false << 3;
    QTest::newRow("two loaded, one appended") << true << true << false << 4;
    QTest::newRow("after CLEAR") << true << true << true << 1;
}

// The header's texts and widths, and every cell the window wrote, header and
// records, loaded and appended, centred both ways as stored and as drawn.
void HistoryTableTest::headerAndCentring()
{
    QFETCH(bool, twoRecords);
    QFETCH(bool, append);
    QFETCH(bool, clear);
    QFETCH(int, rows);
    WindowFolder folder;
    if (twoRecords)
        folder.write(::twoRecords());
    Form1 w;
    if (append)
        drive(w).Grid_Add_Item();
    if (clear) {
        answerNextBox(nullptr, QStringLiteral("はい(&Y)"));
        drive(w).cmdDel_Click();
    }
    FlexGrid& grid = *drive(w).mfg_Grid();
    grid.refreshView();
    QCOMPARE(grid.Rows(), rows);
    const char* headers[] = {"回", "日付", "時間", "ミス", "プレイ時間", "1正解当り", "ヒント", "数字消し"};
    const int widths[] = {600, 1300, 1100, 600, 1200, 1200, 800, 1000};
    for (int c = 0; c < FlexGrid::kCols; ++c) {
        QCOMPARE(grid.TextMatrix(0, c), QString::fromUtf8(headers[c]));
        QCOMPARE(grid.model()->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(headers[c]));
        QCOMPARE(grid.ColWidth(c), widths[c]);
        QCOMPARE(grid.horizontalHeader()->sectionSize(c), static_cast<int>(std::lround(widths[c] / 15.0)));
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < FlexGrid::kCols; ++c) {
            QCOMPARE(grid.CellAlignment(r, c), FlexGrid::kAlignCenterCenter);
            QCOMPARE(drawnAlignment(grid, r, c), Qt::AlignCenter);
        }
    }
}

void HistoryTableTest::appendAfterLoad_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::newRow("header cell") << 0 << 0;
    QTest::newRow("first record") << 1 << 3;
    QTest::newRow("last record") << 2 << 7;
}

// The new record is number n + 1, and only its row is centred anew, wherever
// the player left the current cell.
void HistoryTableTest::appendAfterLoad()
{
    QFETCH(int, row);
    QFETCH(int, col);
    WindowFolder folder;
    const auto window = shownOverTwoRecords(folder);
    QVERIFY(WindowWait::exposed(window.get()));
    Form1& w = *window;
    drive(w).mfg_Grid()->refreshView();
    if (row > 0) {
        // Click the cell, as a player would.
        const QModelIndex index = drive(w).mfg_Grid()->model()->index(row - 1, col);
        const QRect cell = drive(w).mfg_Grid()->visualRect(index);
        QTest::mouseClick(drive(w).mfg_Grid()->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        drive(w).mfg_Grid()->setRow(row);
        drive(w).mfg_Grid()->setCol(col);
    }
    QCOMPARE(drive(w).mfg_Grid()->Row(), row);
    QCOMPARE(drive(w).mfg_Grid()->Col(), col);
    drive(w).Grid_Add_Item();
    QCOMPARE(drive(w).mfg_Grid()->Rows(), 4);
    QCOMPARE(drive(w).mfg_Grid()->TextMatrix(3, 0), QStringLiteral("3"));
    QCOMPARE(drive(w).rowNumber(), 3);
    QCOMPARE(drive(w).mfg_Grid()->Row(), 3);
    QCOMPARE(drive(w).mfg_Grid()->Col(), 7);
}

void HistoryTableTest::closeAndReopenKeepsTable()
{
    WindowFolder folder;
    folder.write(twoRecords());
    QList<QStringList> before;
    {
        Form1 w;
        drive(w).lbl_s()->setText(QStringLiteral("0:30:00"));
        drive(w).game().clockSeconds = 30;
        drive(w).Grid_Add_Item();
        for (int r = 1; r < drive(w).mfg_Grid()->Rows(); ++r)
            before << rowOf(*drive(w).mfg_Grid(), r);
        w.close();
    }
    const QByteArray saved = folder.read();
    QVERIFY(saved.startsWith(twoRecords())); // what was read is written back byte for byte
    QCOMPARE(saved.count("\r\n"), 3);
    Form1 again;
    QCOMPARE(drive(again).mfg_Grid()->Rows(), 4);
    for (int r = 1; r < 4; ++r)
        QCOMPARE(rowOf(*drive(again).mfg_Grid(), r), before[r - 1]);
    again.close();
    QCOMPARE(folder.read(), saved);
}

// A save after a save writes nothing while the table and the file are as it
// left them, and the table again once either is not.
void HistoryTableTest::saveAgainWritesWhatDiffers_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("otherKept");
    QTest::newRow("nothing") << "nothing" << false;
    QTest::newRow("a cell written") << "cell" << false;
    QTest::newRow("another file in its place") << "replaced" << true;
    QTest::newRow("bytes changed in place, size and time kept") << "inPlace" << false;
    QTest::newRow("file removed") << "removed" << false;
}

void HistoryTableTest::saveAgainWritesWhatDiffers()
{
    QFETCH(QString, change);
    QFETCH(bool, otherKept);
    WindowFolder folder;
    folder.write(twoRecords());
    Form1 w;
    // A time the file system keeps exactly, to be set back after a change.
    const QDateTime time = QDateTime::currentDateTime().addSecs(-60);
    const auto setTime = [&] {
        QFile file(folder.path());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(time.toSecsSinceEpoch()), QFileDevice::FileModificationTime));
    };
    drive(w).OverSave();
    setTime();
    drive(w).OverSave(); // the file as it is now is the one saved
    drive(w).OverSave();
    QCOMPARE(folder.read(), twoRecords());

    QByteArray expected = twoRecords();
    const QByteArray other = QByteArray(twoRecords()).replace("15:41:24", "15:41:25");
    if (change == "cell") {
        FlexGrid& grid = *drive(w).mfg_Grid();
        grid.setRow(1);
        grid.setCol(4);
        grid.setText(QStringLiteral("9:59:59"));
        expected.replace("0:35:07", "9:59:59");
    } else if (change == "replaced") {
        QVERIFY(QFile::rename(folder.path(), folder.path(QStringLiteral("old"))));
        folder.write(other);
    } else if (change == "inPlace") {
        {
            QFile file(folder.path());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QCOMPARE(file.write(other), other.size());
        }
        setTime();
        QCOMPARE(folder.read(), other);
    } else if (change == "removed") {
        QVERIFY(QFile::remove(folder.path()));
    }
    SeenBox seen;
    if (otherKept)
        answerNextBox(&seen); // where the other file went
    drive(w).OverSave();
    QCOMPARE(folder.read(), expected);
    QCOMPARE(folder.exists(QStringLiteral("date.txt.kept-1")), otherKept);
    if (otherKept) {
        QCOMPARE(folder.read(QStringLiteral("date.txt.kept-1")), other);
        QVERIFY2(seen.text.contains(QStringLiteral("date.txt.kept-1")), qPrintable(seen.text));
    }
}

// What a reader of the table (the statistics) relies on: the records as
// loaded and appended, and a signal after each change.
void HistoryTableTest::readersHearOfChanges()
{
    WindowFolder folder;
    folder.write(twoRecords());
    Form1 w;
    HistoryTable& table = drive(w).history();
    QCOMPARE(table.recordCount(), 2);
    QCOMPARE(table.recordAt(1).dateText, QStringLiteral("2005/8/7"));
    QCOMPARE(table.recordAt(2).misses, qint16(0));
    QCOMPARE(table.recordAt(2).eraseMark, QStringLiteral("○"));
    QSignalSpy changes(&table, &HistoryTable::changed);
    drive(w).lbl_s()->setText(QStringLiteral("0:12:34"));
    drive(w).game().missCount = 5;
    drive(w).Grid_Add_Item();
    QCOMPARE(changes.count(), 1);
    QCOMPARE(table.recordCount(), 3);
    QCOMPARE(table.recordAt(3).playTime, QStringLiteral("0:12:34"));
    QCOMPARE(table.recordAt(3).misses, qint16(5));
    drive(w).OverSave();
    QCOMPARE(changes.count(), 1); // a save changes nothing in the table
    answerNextBox(nullptr, QStringLiteral("はい(&Y)"));
    drive(w).cmdDel_Click();
    QCOMPARE(changes.count(), 2);
    QCOMPARE(table.recordCount(), 0);
}

void HistoryTableTest::closeWithHeaderOnlyLeavesEmptyFile()
{
    WindowFolder folder;
    folder.write("stale");
    {
        Form1 w;
        QCOMPARE(drive(w).mfg_Grid()->Rows(), 1);
        w.close();
    }
    QVERIFY(folder.exists());
    QCOMPARE(folder.read().size(), 0);
}

void HistoryTableTest::closeDuringAGame_data()
{
    QTest::addColumn<int>("countdownTicks");
    QTest::newRow("during the countdown") << 1;
    QTest::newRow("during play") << 3;
}

// The game in progress is abandoned without a record; the table is still saved.
void HistoryTableTest::closeDuringAGame()
{
    QFETCH(int, countdownTicks);
    WindowFolder folder;
    folder.write(twoRecords().left(twoRecords().indexOf('\n') + 1));
    Form1 w;
    w.show();
    QVERIFY(WindowWait::exposed(&w));
    drive(w).Grid_Add_Item(); // a game cleared earlier in the run
    drive(w).cmd_start_Click();
    for (int i = 0; i < countdownTicks; ++i)
        drive(w).tmr_Count_Timer();
    w.close();
    QVERIFY(!drive(w).tmr_Count()->isActive());
    QVERIFY(!drive(w).Timer1()->isActive());
    const QByteArray saved = folder.read();
    QVERIFY(saved.startsWith(twoRecords().left(twoRecords().indexOf('\n') + 1)));
    QCOMPARE(saved.count("\r\n"), 2);
}

void HistoryTableTest::recordFields_data()
{
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("perCorrect");
    // The text itself is recordtext_test's; here, that the window hands over
    // the clock's minutes and seconds, and never its hundredths.
    QTest::newRow("0:35:99, hundredths don't count") << "0:35:99" << "0.73秒";
    QTest::newRow("the longest game") << "255:59:99" << "319.98秒";
}

void HistoryTableTest::recordFields()
{
    QFETCH(QString, clock);
    QFETCH(QString, perCorrect);
    WindowFolder folder;
    Form1 w;
    const QStringList parts = clock.split(u':');
    drive(w).game().clockMinutes = static_cast<std::uint8_t>(parts[0].toInt());
    drive(w).game().clockSeconds = static_cast<std::uint8_t>(parts[1].toInt());
    drive(w).game().clockHundredths = static_cast<std::uint8_t>(parts[2].toInt());
    drive(w).game().missCount = 4;
    drive(w).lbl_s()->setText(clock);
    const QDateTime before = QDateTime::currentDateTime();
    drive(w).Grid_Add_Item();
    const QDateTime after = QDateTime::currentDateTime();
    const QStringList row = rowOf(*drive(w).mfg_Grid(), 1);
    QCOMPARE(row[3], QStringLiteral("4"));
    QCOMPARE(row[4], clock);
    QCOMPARE(row[5], perCorrect);
    const QDateTime stamped = QDateTime::fromString(row[1] + u' ' + row[2], QStringLiteral("yyyy/M/d H:mm:ss"));
    QVERIFY2(stamped.isValid(), qPrintable(row[1] + u' ' + row[2]));
    QVERIFY(stamped >= before.addMSecs(-before.time().msec()) && stamped <= after);
    QVERIFY(!row[1].contains(QLatin1String("/0")));
}

void HistoryTableTest::marksFollowTheBoxesAtTheRecord()
{
    WindowFolder folder;
    Form1 w;
    const struct {
        bool hideHint, erase;
        const char *hint, *eraseMark;
    } cases[] = {{false, false, "○", ""}, {true, true, "", "○"}, {false, true, "○", "○"}, {true, false, "", ""}};
    int row = 1;
    for (const auto& c : cases) {
        // Ticked the other way at the start of the game; what counts is the moment of the record.
        drive(w).chk1_next()->setChecked(!c.hideHint);
        drive(w).chk3_delete()->setChecked(!c.erase);
        startPlay(w);
        drive(w).chk1_next()->setChecked(c.hideHint);
        drive(w).chk3_delete()->setChecked(c.erase);
        drive(w).Grid_Add_Item();
        QCOMPARE(drive(w).mfg_Grid()->TextMatrix(row, 6), QString::fromUtf8(c.hint));
        QCOMPARE(drive(w).mfg_Grid()->TextMatrix(row, 7), QString::fromUtf8(c.eraseMark));
        ++row;
    }
}

void HistoryTableTest::clear_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("yes") << "はい(&Y)" << true;
    QTest::newRow("no") << "いいえ(&N)" << false;
}

void HistoryTableTest::clear()
{
    QFETCH(QString, answer);
    QFETCH(bool, cleared);
    WindowFolder folder;
    const auto window = shownOverTwoRecords(folder);
    QVERIFY(WindowWait::exposed(window.get()));
    Form1& w = *window;
    drive(w).Grid_Add_Item(); // a record of this run, in the table only
    SeenBox seen;
    answerNextBox(&seen, answer);
    drive(w).cmdDel()->click();
    QCOMPARE(seen.title, QStringLiteral("履歴削除"));
    QCOMPARE(seen.text, QStringLiteral("履歴を削除してもいいですか？"));
    QCOMPARE(seen.buttons, QStringList({"はい(&Y)", "いいえ(&N)"}));
    QCOMPARE(seen.defaultButton, QStringLiteral("はい(&Y)"));
    QVERIFY(!seen.hasIcon);
    if (cleared) {
        QCOMPARE(folder.read().size(), 0);
        QVERIFY(folder.exists());
        QCOMPARE(drive(w).mfg_Grid()->Rows(), 1); // the header again: headerAndCentring
        drive(w).Grid_Add_Item();
        QCOMPARE(drive(w).mfg_Grid()->TextMatrix(1, 0), QStringLiteral("1"));
    } else {
        QCOMPARE(folder.read(), twoRecords());
        QCOMPARE(drive(w).mfg_Grid()->Rows(), 4);
    }
}

void HistoryTableTest::clearByKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("Y") << int(Qt::Key_Y) << true;
    QTest::newRow("N") << int(Qt::Key_N) << false;
    QTest::newRow("Return gives the default") << int(Qt::Key_Return) << true;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
}

void HistoryTableTest::clearByKey()
{
    QFETCH(int, key);
    QFETCH(bool, cleared);
    WindowFolder folder;
    const auto window = shownOverTwoRecords(folder);
    QVERIFY(WindowWait::exposed(window.get()));
    Form1& w = *window;
    const BoxWatch keys([key](QMessageBox& box) -> QAbstractButton* {
        QTest::keyClick(&box, Qt::Key(key));
        return nullptr;
    });
    drive(w).cmdDel_Click();
    QCOMPARE(keys.texts(), QStringList{QStringLiteral("履歴を削除してもいいですか？")});
    QCOMPARE(drive(w).mfg_Grid()->Rows(), cleared ? 1 : 3);
}

// A save that cannot be made leaves what was there and says so.
void HistoryTableTest::failedSaveKeepsTheOldFile()
{
    WindowFolder folder;
    folder.write(twoRecords());
    Form1 w;
    drive(w).Grid_Add_Item();
    SeenBox seen;
    answerNextBox(&seen);
    {
        // The disk "fills up": no file may grow past 100 bytes.
        const ResourceLimit full(RLIMIT_FSIZE, 100);
        w.close();
    }
    QVERIFY2(seen.text.contains(QStringLiteral("履歴を保存できませんでした")), qPrintable(seen.text));
    QCOMPARE(seen.buttons, QStringList({"OK"}));
    QCOMPARE(folder.read(), twoRecords());
}

// A history file that is there but can't be read is never replaced.
void HistoryTableTest::unopenableFileIsNotReplaced()
{
    WindowFolder folder;
    QDir(folder.path(QString())).mkdir(QStringLiteral("date.txt")); // a folder where the file should be
    QFile inside(folder.path(QStringLiteral("date.txt/keep")));
    QVERIFY(inside.open(QIODevice::WriteOnly));
    inside.write("mine");
    inside.close();
    Form1 w;
    QCOMPARE(drive(w).mfg_Grid()->Rows(), 1);
    drive(w).Grid_Add_Item();
    SeenBox seen;
    answerNextBox(&seen);
    w.close();
    QVERIFY2(seen.text.contains(QStringLiteral("履歴を保存できませんでした")), qPrintable(seen.text));
    QVERIFY(inside.open(QIODevice::ReadOnly));
    QCOMPARE(inside.readAll(), QByteArray("mine"));
}

void HistoryTableTest::unreadableLinesAreKeptBeside()
{
    WindowFolder folder;
    const QByteArray broken = twoRecords() + "\"2026/1/1\",\"1:00:00\",many,\"0:01:00\",\"0.02\x95\x62\",\"\",\"\"\r\n";
    folder.write(broken);
    {
        Form1 w;
        QCOMPARE(drive(w).mfg_Grid()->Rows(), 3); // the two good records
        w.close();
    }
    QCOMPARE(folder.read(), twoRecords());
    const QStringList copies = QDir(folder.path(QString())).entryList({QStringLiteral("date.txt.*")}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(folder.read(copies[0]), broken);
}


void HistoryTableTest::whatTheLoadLeftOutIsTold_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("records"); // read into the table
    QTest::addColumn<QStringList>("says");

    const QByteArray two = twoRecords();
    const qsizetype second = two.indexOf('\n') + 1;
    const QByteArray utf8 = "\"2005/8/7\",\"15:41:24\",3,\"0:35:07\",\"0.73\xe7\xa7\x92\",\"\xe2\x97\x8b\",\"\"\r\n";
    const QStringList isUtf8{QStringLiteral("UTF-8"), QStringLiteral("Shift_JIS（CP932）"), QStringLiteral("2 行")};
    QTest::newRow("a garbage line") << two.left(second) + "garbage line\r\n" + two.mid(second) << 2
                                    << QStringList{QStringLiteral("読み込めない行が 1 行")};
    QTest::newRow("an item of a megabyte")
        << two + "\"" + QByteArray(1 << 20, 'x') + "\",\"15:41:24\",3,\"0:35:07\",\"\",\"\",\"\"\r\n" << 2
        << QStringList{QStringLiteral("読み込めない行が 1 行")};
    QTest::newRow("saved as UTF-8") << utf8 + utf8 << 0 << isUtf8;
    QTest::newRow("saved as UTF-8 with a byte-order mark") << "\xef\xbb\xbf" + utf8 + utf8 << 0 << isUtf8;
}

// Once, when the window is up: how many lines were set aside and where the
// copy of the file is; the save then keeps only what the table holds.
void HistoryTableTest::whatTheLoadLeftOutIsTold()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, records);
    QFETCH(QStringList, says);
    WindowFolder folder;
    folder.write(bytes);
    BoxWatch boxes;
    {
        Form1 w;
        QCOMPARE(drive(w).mfg_Grid()->Rows(), records + 1);
        w.show();
        QTRY_COMPARE(boxes.texts().size(), 1);
        for (const QString& part : says)
            QVERIFY2(boxes.texts()[0].contains(part), qPrintable(boxes.texts()[0]));
        QVERIFY(boxes.texts()[0].contains(QDir::toNativeSeparators(folder.path(QStringLiteral("date.txt.kept-1")))));
        w.close();
    }
    QCOMPARE(boxes.texts().size(), 1);
    QCOMPARE(folder.read(QStringLiteral("date.txt.kept-1")), bytes);
    QCOMPARE(folder.read().count("\r\n"), records);
}

// At the limit the oldest record makes room for the newest one, and goes to
// the overflow file beside the history.
void HistoryTableTest::fullHistoryDropsItsOldest()
{
    WindowFolder folder;
    QList<HistoryRecord> records;
    for (int i = 0; i < kMaxHistoryRecords; ++i)
        records << HistoryRecord{QStringLiteral("2026/1/1"), QStringLiteral("1:00:00"), static_cast<qint16>(i % 100),
                                 QString::number(i), QStringLiteral("0.10秒"), QStringLiteral("○"), QString()};
    QVERIFY(HistoryFile::write(folder.path(), records).saved());
    Form1 w;
    QCOMPARE(drive(w).mfg_Grid()->Rows(), kMaxHistoryRecords + 1);
    QCOMPARE(drive(w).rowNumber(), kMaxHistoryRecords + 1);
    drive(w).lbl_s()->setText(QStringLiteral("newest"));
    drive(w).Grid_Add_Item();
    QCOMPARE(drive(w).mfg_Grid()->Rows(), kMaxHistoryRecords + 1);
    QCOMPARE(drive(w).mfg_Grid()->TextMatrix(1, 4), QStringLiteral("1"));
    QCOMPARE(drive(w).mfg_Grid()->TextMatrix(1, 0), QStringLiteral("1"));
    QCOMPARE(drive(w).mfg_Grid()->TextMatrix(kMaxHistoryRecords, 4), QStringLiteral("newest"));
    QCOMPARE(drive(w).mfg_Grid()->TextMatrix(kMaxHistoryRecords, 0), QString::number(kMaxHistoryRecords));
    QCOMPARE(drive(w).rowNumber(), kMaxHistoryRecords);
    QCOMPARE(folder.read(QStringLiteral("date.txt.overflow")), HistoryFile::encodeLine(records[0]));
    w.close();
    Form1 again;
    QCOMPARE(drive(again).mfg_Grid()->Rows(), kMaxHistoryRecords + 1);
    QCOMPARE(drive(again).mfg_Grid()->TextMatrix(kMaxHistoryRecords, 4), QStringLiteral("newest"));

    // While the all-clear box is open the file already holds the game, with
    // the oldest record gone as in the table afterwards.
    QList<HistoryRecord> during;
    answerNextBox(nullptr, {}, [&] {
        if (during.isEmpty()) // the all-clear box, not the overflow's notice after it
            HistoryFile::read(folder.path(), [&](const HistoryRecord& r) { during << r; });
    });
    QVERIFY(playToTheEnd(again));
    QCOMPARE(during.size(), kMaxHistoryRecords);
    QCOMPARE(during.first().playTime, QStringLiteral("2"));
    QCOMPARE(during.last().playTime, drive(again).lbl_s()->text());
    QCOMPARE(drive(again).mfg_Grid()->TextMatrix(1, 4), QStringLiteral("2"));
    QCOMPARE(folder.read().count("\r\n"), kMaxHistoryRecords);
    // The oldest left the file with the save before the box: it was already
    // in the overflow file then, and is there once.
    QCOMPARE(folder.read(QStringLiteral("date.txt.overflow")), HistoryFile::encode(records.mid(0, 2)));
}

// Every game that pushes one out adds it to the one overflow file; the
// player hears once per run where they went, after the all-clear box.
void HistoryTableTest::fullHistoryToldOncePerRun()
{
    WindowFolder folder;
    QList<HistoryRecord> records;
    for (int i = 0; i < kMaxHistoryRecords; ++i)
        records << HistoryRecord{QStringLiteral("2026/1/1"), QStringLiteral("1:00:00"), 0, QString::number(i),
                                 QStringLiteral("0.10秒"), QString(), QString()};
    QVERIFY(HistoryFile::write(folder.path(), records).saved());
    Form1 w;
    bool stacked = false; // a box opened over another one
    BoxWatch boxes([&stacked](QMessageBox& box) {
        for (QWidget* other : QApplication::topLevelWidgets())
            stacked = stacked || (other != &box && qobject_cast<QMessageBox*>(other) && other->isVisible());
        return BoxWatch::defaultButton(box);
    });
    for (int game = 0; game < 2; ++game) {
        QVERIFY(playToTheEnd(w));
        QTRY_COMPARE(boxes.texts().size(), game == 0 ? 2 : 3);
    }
    QVERIFY(!stacked);
    QCOMPARE(boxes.texts()[0], QStringLiteral("全てクリアしました｡"));
    QVERIFY2(boxes.texts()[1].contains(QDir::toNativeSeparators(folder.path(QStringLiteral("date.txt.overflow")))),
             qPrintable(boxes.texts()[1]));
    QCOMPARE(boxes.texts()[2], QStringLiteral("全てクリアしました｡"));
    QCOMPARE(folder.read(QStringLiteral("date.txt.overflow")), HistoryFile::encode(records.mid(0, 2)));
    QCOMPARE(folder.read().count("\r\n"), kMaxHistoryRecords);
    QVERIFY(folder.read().startsWith(HistoryFile::encodeLine(records[2])));
}

void HistoryTableTest::oversizedFileKeepsTheNewest()
{
    WindowFolder folder;
    QList<HistoryRecord> records;
    const int total = kMaxHistoryRecords + 10;
    for (int i = 0; i < total; ++i)
        records << HistoryRecord{QStringLiteral("2026/1/1"), QStringLiteral("1:00:00"), 0, QString::number(i),
                                 QStringLiteral("0.10秒"), QString(), QString()};
    QVERIFY(HistoryFile::write(folder.path(), records).saved());
    const QByteArray original = folder.read();
    Form1 w;
    QCOMPARE(drive(w).mfg_Grid()->Rows(), kMaxHistoryRecords + 1);
    QCOMPARE(drive(w).mfg_Grid()->TextMatrix(1, 4), QStringLiteral("10"));
    QCOMPARE(drive(w).mfg_Grid()->TextMatrix(kMaxHistoryRecords, 4), QString::number(total - 1));
    QCOMPARE(drive(w).mfg_Grid()->TextMatrix(kMaxHistoryRecords, 5), QStringLiteral("0.10秒"));
    const QStringList copies = QDir(folder.path(QString())).entryList({QStringLiteral("date.txt.*")}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(folder.read(copies[0]), original);
}

void HistoryTableTest::everyAllClearIsSavedAtOnce_data()
{
    QTest::addColumn<bool>("doNotSave");
    QTest::newRow("saved") << false;
    QTest::newRow("記録をセーブしない ticked") << true;
}

// The record is on the disk when the handler of the last press returns, not
// only at the close.
void HistoryTableTest::everyAllClearIsSavedAtOnce()
{
    QFETCH(bool, doNotSave);
    WindowFolder folder;
    folder.write(twoRecords());
    Form1 w;
    drive(w).chk4_Save()->setChecked(doNotSave);
    BoxWatch boxes;
    QVERIFY(playToTheEnd(w));
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("全てクリアしました｡")});
    const QByteArray saved = folder.read();
    QVERIFY(saved.startsWith(twoRecords()));
    QCOMPARE(saved.count("\r\n"), doNotSave ? 2 : 3);
    QCOMPARE(drive(w).mfg_Grid()->Rows(), doNotSave ? 3 : 4);
}

// A shutdown while the all-clear box is open ends the box; the handler goes
// on (the record is added and saved), then the window closes.
void HistoryTableTest::shutdownDuringTheAllClearBox()
{
    WindowFolder folder;
    folder.write(twoRecords());
    Form1 w;
    w.show();
    QVERIFY(WindowWait::exposed(&w));
    startPlay(w);
    for (int n = 1; n < kBoardSize; ++n)
        QVERIFY(pressNumber(w, n));
    bool boxWent = false;
    const BoxWatch boxes(shutdownWhileOpen(w, &boxWent));
    QVERIFY(pressNumber(w, kBoardSize));
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("全てクリアしました｡")});
    QVERIFY(boxWent);
    QCOMPARE(folder.read().count("\r\n"), 3);
    QVERIFY(w.isVisible()); // the close waits for the handler's end...
    QTRY_VERIFY(!w.isVisible()); // ...and comes right after it
    QCOMPARE(folder.read().count("\r\n"), 3);
}

// The player closed the window, the save failed and its box is open when a
// shutdown comes: the box goes and the window closes.
void HistoryTableTest::shutdownDuringTheCloseBox()
{
    WindowFolder folder;
    folder.write(twoRecords());
    Form1 w;
    w.show();
    QVERIFY(WindowWait::exposed(&w));
    drive(w).Grid_Add_Item();
    bool boxWent = false;
    const BoxWatch boxes(shutdownWhileOpen(w, &boxWent));
    {
        const ResourceLimit full(RLIMIT_FSIZE, 100);
        w.close();
    }
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts()[0].contains(QStringLiteral("履歴を保存できませんでした")), qPrintable(boxes.texts()[0]));
    QVERIFY(boxWent);
    QVERIFY(!w.isVisible());
    QCOMPARE(folder.read(), twoRecords());
}

// Once a shutdown has begun nobody may be left to answer: a save that fails
// goes to standard error, the all-clear box and CLEAR's question never open.
void HistoryTableTest::shutdownNeverOpensABox()
{
    WindowFolder folder;
    folder.write(twoRecords());
    Form1 w;
    BoxWatch boxes;
    w.shutdownRequested();
    QVERIFY(!w.isVisible());
    drive(w).cmdDel_Click();
    QCOMPARE(folder.read(), twoRecords()); // the question is answered No
    {
        const ResourceLimit full(RLIMIT_FSIZE, 100);
        QVERIFY(playToTheEnd(w));
    }
    QCOMPARE(drive(w).mfg_Grid()->Rows(), 4);
    QCOMPARE(folder.read(), twoRecords());
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
}

// A damaged file whose original bytes can't be copied aside is never
// replaced: the player is told at the start and at the next all clear.
void HistoryTableTest::damagedFileThatCannotBeKeptIsNeverReplaced()
{
    WindowFolder folder;
    QByteArray damaged = twoRecords();
    for (int i = 0; i < 300; ++i)
        damaged += "\"2026/1/1\",\"1:00:00\",many,\"0:01:00\",\"0.02\x95\x62\",\"\",\"\"\r\n";
    folder.write(damaged);
    std::unique_ptr<Form1> w;
    {
        const ResourceLimit full(RLIMIT_FSIZE, 1000); // the copy can't be written
        w = std::make_unique<Form1>();
    }
    QCOMPARE(drive(*w).mfg_Grid()->Rows(), 3);
    BoxWatch boxes;
    w->show();
    QTRY_COMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts()[0].contains(QStringLiteral("控えを残せませんでした")), qPrintable(boxes.texts()[0]));
    QVERIFY(boxes.texts()[0].contains(QStringLiteral("ファイルが大きすぎます")));
    QVERIFY(boxes.texts()[0].contains(folder.path()));
    QVERIFY(playToTheEnd(*w));
    QCOMPARE(boxes.texts().size(), 3);
    QCOMPARE(boxes.texts()[1], QStringLiteral("全てクリアしました｡"));
    QVERIFY2(boxes.texts()[2].contains(QStringLiteral("履歴を保存できませんでした")), qPrintable(boxes.texts()[2]));
    w->close();
    QCOMPARE(boxes.texts().size(), 4); // the close says once more what is lost
    QCOMPARE(folder.read(), damaged);
    QCOMPARE(QDir(folder.path(QString())).entryList(QDir::Files), QStringList{QStringLiteral("date.txt")});
}

void HistoryTableTest::clearMovesAnUnreadFileAside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("sizeLimit"); // while loading; 0: none
    QTest::addColumn<QString>("told");  // at the load

    QByteArray tooLarge = twoRecords();
    while (tooLarge.size() <= HistoryFile::kMaxFileBytes)
        tooLarge += twoRecords();
    QByteArray damaged = twoRecords();
    for (int i = 0; i < 300; ++i)
        damaged += "\"2026/1/1\",\"1:00:00\",many,\"0:01:00\",\"0.02\x95\x62\",\"\",\"\"\r\n";
    QTest::newRow("too large") << tooLarge << 0 << QStringLiteral("ファイルが大きすぎます");
    QTest::newRow("damaged, its copy not kept") << damaged << 1000 << QStringLiteral("控えを残せませんでした");
}

// CLEAR on a file the load refused unread: after Yes the file goes aside
// whole, never deleted, and an empty history starts.
void HistoryTableTest::clearMovesAnUnreadFileAside()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, sizeLimit);
    QFETCH(QString, told);
    WindowFolder folder;
    folder.write(bytes);
    std::unique_ptr<Form1> window;
    if (sizeLimit > 0) {
        const ResourceLimit full(RLIMIT_FSIZE, static_cast<rlim_t>(sizeLimit));
        window = std::make_unique<Form1>();
    } else {
        window = std::make_unique<Form1>();
    }
    Form1& w = *window;
    BoxWatch boxes;
    w.show();
    QTRY_COMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts()[0].contains(told), qPrintable(boxes.texts()[0]));
    drive(w).cmdDel_Click(); // answered Yes
    QTRY_COMPARE(boxes.texts().size(), 3); // the move is told over the emptied table
    QCOMPARE(boxes.texts()[1], QStringLiteral("履歴を削除してもいいですか？"));
    const QString kept = folder.path(QStringLiteral("date.txt.kept-1"));
    QVERIFY2(boxes.texts()[2].contains(QDir::toNativeSeparators(kept)), qPrintable(boxes.texts()[2]));
    QCOMPARE(folder.read(QStringLiteral("date.txt.kept-1")), bytes);
    QVERIFY(folder.exists());
    QCOMPARE(folder.read().size(), 0);
    QCOMPARE(drive(w).mfg_Grid()->Rows(), 1);
    QVERIFY(playToTheEnd(w)); // the history is ours again: the game is saved
    QCOMPARE(boxes.texts().size(), 4);
    QCOMPARE(folder.read().count("\r\n"), 1);
    w.close();
    QCOMPARE(boxes.texts().size(), 4);
    QCOMPARE(folder.read(QStringLiteral("date.txt.kept-1")), bytes);
    // The game's presses beside it, nothing else.
    QCOMPARE(QDir(folder.path(QString())).entryList(QDir::Files),
             QStringList({QStringLiteral("date.presses"), QStringLiteral("date.txt"), QStringLiteral("date.txt.kept-1")}));
}

// A game of its own for each k, as date.presses keeps it.
Play pressesGame(int k)
{
    Play play;
    for (int i = 0; i < kBoardSize; ++i)
        play.deal[static_cast<size_t>(i)] = static_cast<quint8>((i + k) % kBoardSize + 1);
    for (int n = 0; n < kBoardSize; ++n)
        play.presses.append({static_cast<quint8>((n - k % kBoardSize + kBoardSize) % kBoardSize),
                             static_cast<quint32>(600 * n + k), true});
    return play;
}

// The games played go to date.presses with their records, and come back
// with them in the next run; CLEAR empties both files.
void HistoryTableTest::pressesGoWithTheirRecords()
{
    WindowFolder folder;
    folder.write(twoRecords());
    const BoxWatch boxes;
    {
        Form1 w;
        QVERIFY(playToTheEnd(w));
        QVERIFY(playToTheEnd(w));
        w.close();
    }
    Form1 again;
    HistoryTable& table = drive(again).history();
    QCOMPARE(table.recordCount(), 4);
    QCOMPARE(table.playAt(1), std::optional<Play>()); // older than its presses
    for (int number = 3; number <= 4; ++number) {
        const std::optional<Play> play = table.playAt(number);
        QVERIFY(play);
        QCOMPARE(std::count_if(play->presses.cbegin(), play->presses.cend(), [](const Press& p) { return p.right; }),
                 kBoardSize);
    }
    QVERIFY(table.playAt(3) != table.playAt(4));
    QCOMPARE(table.emptyFile(), QString());
    QCOMPARE(folder.read().size(), 0);
    QCOMPARE(folder.read(QStringLiteral("date.presses")).size(), 0);
    QCOMPARE(table.open(), QString());
    QCOMPARE(table.playAt(1), std::optional<Play>());
}

void HistoryTableTest::damagedPressesAreToldOnce_data()
{
    QTest::addColumn<QByteArray>("presses");
    QTest::addColumn<QString>("told");
    const QByteArray sound = fileHeader() + PressesFile::entryOf(HistoryRecord{}, pressesGame(0));
    QTest::newRow("damaged") << sound.chopped(3) << QStringLiteral("壊れていて");
    QTest::newRow("foreign") << QByteArray("QMBP\x07\0\0\0", 8) << QStringLiteral("この版の Quimbel の形式では");
}

// A damaged or foreign date.presses is kept aside and said once, beside a
// history that loads and saves as ever.
void HistoryTableTest::damagedPressesAreToldOnce()
{
    QFETCH(QByteArray, presses);
    QFETCH(QString, told);
    WindowFolder folder;
    folder.write(twoRecords());
    folder.write(presses, QStringLiteral("date.presses"));
    FlexGrid grid;
    HistoryTable table(&grid, folder.path());
    const QString notice = table.open();
    QVERIFY2(notice.contains(told), qPrintable(notice));
    QVERIFY2(notice.contains(QDir::toNativeSeparators(folder.path(QStringLiteral("date.presses.kept-1")))),
             qPrintable(notice));
    QCOMPARE(folder.read(QStringLiteral("date.presses.kept-1")), presses);
    QCOMPARE(table.recordCount(), 2);
    HistoryRecord record = table.recordAt(2);
    record.timeText = QStringLiteral("23:59:59");
    const Play play = pressesGame(1);
    table.append(record, &play);
    QVERIFY(table.save().saved);
    QCOMPARE(folder.read(), twoRecords() + HistoryFile::encodeLine(record));
    QCOMPARE(folder.read(QStringLiteral("date.presses")), fileHeader() + PressesFile::entryOf(record, play));
    QCOMPARE(table.open(), QString()); // told once: the file is ours now
    QCOMPARE(table.playAt(3), std::optional<Play>(play));
    QVERIFY(!folder.exists(QStringLiteral("date.presses.kept-2")));
}

// A full history's oldest record leaves with its presses, before the
// all-clear box and after it; the overflow file keeps the record only.
void HistoryTableTest::fullHistoryDropsTheOldestPresses()
{
    WindowFolder folder;
    QList<HistoryRecord> records;
    QByteArray presses = fileHeader();
    for (int i = 0; i < kMaxHistoryRecords; ++i) {
        records << HistoryRecord{QStringLiteral("2026/1/1"), QStringLiteral("1:00:00"), static_cast<qint16>(i % 100),
                                 QString::number(i), QStringLiteral("0.10秒"), QString(), QString()};
        presses += PressesFile::entryOf(records.last(), pressesGame(i));
    }
    QVERIFY(HistoryFile::write(folder.path(), records).saved());
    folder.write(presses, QStringLiteral("date.presses"));
    FlexGrid grid;
    HistoryTable table(&grid, folder.path());
    QCOMPARE(table.open(), QString());
    QCOMPARE(table.playAt(kMaxHistoryRecords), std::optional<Play>(pressesGame(kMaxHistoryRecords - 1)));
    HistoryRecord newest = records.last();
    newest.playTime = QStringLiteral("newest");
    const Play play = pressesGame(kMaxHistoryRecords);
    const qsizetype oldest = PressesFile::entryOf(records[0], pressesGame(0)).size();
    const QByteArray kept = fileHeader() + presses.sliced(fileHeader().size() + oldest);
    QVERIFY(table.saveWith(newest, &play).saved);
    QCOMPARE(folder.read(QStringLiteral("date.presses")), kept + PressesFile::entryOf(newest, play));
    newest.timeText = QStringLiteral("1:00:01"); // taken again after the box
    table.append(newest, &play);
    QVERIFY(table.save().saved);
    QCOMPARE(folder.read(QStringLiteral("date.presses")), kept + PressesFile::entryOf(newest, play));
    QCOMPARE(table.playAt(1), std::optional<Play>(pressesGame(1)));
    QCOMPARE(table.playAt(kMaxHistoryRecords), std::optional<Play>(play));
    QCOMPARE(folder.read(QStringLiteral("date.txt.overflow")), HistoryFile::encodeLine(records[0]));
}

// A disk that takes date.txt's games but not their presses: the history is
// saved every time, and the player told once, after the all-clear box.
void HistoryTableTest::pressesThatCannotBeSavedAreToldOnce()
{
    WindowFolder folder;
    folder.write(twoRecords());
    FlexGrid grid;
    HistoryTable table(&grid, folder.path());
    QCOMPARE(table.open(), QString());
    QSignalSpy notices(&table, &HistoryTable::notice);
    const Play play = pressesGame(3);
    const qsizetype entry = PressesFile::entryOf(table.recordAt(1), play).size();
    // Room for two games' presses, not three; date.txt's lines are far shorter.
    const ResourceLimit limit(RLIMIT_FSIZE, static_cast<rlim_t>(fileHeader().size() + 2 * entry + entry / 2));
    QList<int> told;
    for (int game = 0; game < 4; ++game) {
        HistoryRecord record = table.recordAt(1);
        record.timeText = QStringLiteral("12:00:%1").arg(game, 2, 10, QLatin1Char('0'));
        QVERIFY(table.saveWith(record, &play).saved);
        told << int(notices.size());
        table.append(record, &play);
        QVERIFY(table.save().saved);
        told << int(notices.size());
    }
    QCOMPARE(told, QList<int>({0, 0, 0, 0, 0, 1, 1, 1}));
    QVERIFY2(notices[0][0].toString().contains(QStringLiteral("打鍵の記録を保存できませんでした")),
             qPrintable(notices[0][0].toString()));
    QCOMPARE(folder.read().count("\r\n"), 6);
    QCOMPARE(folder.read(QStringLiteral("date.presses")).size(), fileHeader().size() + 2 * entry);
}

void HistoryTableTest::pressesOfAnEditedHistory_data()
{
    // date.txt edited between runs: its records by the game each was (-1 a
    // record no game made), and the game whose presses each row then has.
    QTest::addColumn<QList<int>>("games");
    QTest::addColumn<QList<int>>("plays");
    QTest::newRow("as saved") << QList<int>{0, 1, 2, 3} << QList<int>{0, 1, 2, 3};
    QTest::newRow("a record removed") << QList<int>{0, 2, 3} << QList<int>{0, 2, 3};
    QTest::newRow("a record changed") << QList<int>{0, -1, 2, 3} << QList<int>{0, -1, 2, 3};
    QTest::newRow("records moved") << QList<int>{3, 0, 2, 1} << QList<int>{3, 0, 2, 1};
    QTest::newRow("a record copied") << QList<int>{0, 1, 1, 2} << QList<int>{0, 1, -1, 2};
}

// Each record finds its game's presses by its date, time, misses and play
// time; presses whose record is gone are not saved again.
void HistoryTableTest::pressesOfAnEditedHistory()
{
    QFETCH(QList<int>, games);
    QFETCH(QList<int>, plays);
    const auto recordOf = [](int game) {
        return HistoryRecord{QStringLiteral("2026/1/2"), QStringLiteral("17:55:%1").arg(game + 10),
                             static_cast<qint16>(game < 0 ? 99 : game), QStringLiteral("0:35:07"),
                             QStringLiteral("0.73秒"), QString(), QString()};
    };
    WindowFolder folder;
    QByteArray presses = fileHeader();
    for (int game = 0; game < 4; ++game)
        presses += PressesFile::entryOf(recordOf(game), pressesGame(game));
    folder.write(presses, QStringLiteral("date.presses"));
    QList<HistoryRecord> records;
    for (int game : games)
        records << recordOf(game);
    QVERIFY(HistoryFile::write(folder.path(), records).saved());

    FlexGrid grid;
    HistoryTable table(&grid, folder.path());
    QCOMPARE(table.open(), QString());
    QByteArray kept = fileHeader();
    for (int row = 0; row < plays.size(); ++row) {
        const int game = plays[row];
        QCOMPARE(table.playAt(row + 1), game < 0 ? std::optional<Play>() : std::optional<Play>(pressesGame(game)));
        if (game >= 0)
            kept += PressesFile::entryOf(recordOf(game), pressesGame(game));
    }
    QVERIFY(table.save().saved);
    QCOMPARE(folder.read(QStringLiteral("date.presses")), kept);
}

QTEST_MAIN(HistoryTableTest)
#include "history_table_test.moc"
