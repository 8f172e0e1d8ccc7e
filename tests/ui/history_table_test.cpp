// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"
#include "flexgrid.h"
#include "historyfile.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHeaderView>

#include <csignal>

#include <sys/resource.h>

namespace {

// Two records as the program writes them: the first with the hint on and
// erasing off, the second the other way round.
const QByteArray kTwoRecords = QByteArray("\"2005/8/7\",\"15:41:24\",3,\"0:35:07\",\"0.73\x95\x62\",\"\x81\x9b\",\"\"\r\n"
                                          "\"2026/12/22\",\"9:05:00\",0,\"1:00:42\",\"1.25\x95\x62\",\"\",\"\x81\x9b\"\r\n");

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
    folder.write(kTwoRecords);
    auto window = std::make_unique<Form1>();
    window->show();
    return window;
}

// Notes and answers (with the default button) every box opened while it lives.
class BoxWatch {
public:
    BoxWatch()
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !box->defaultButton())
                return;
            texts << box->text();
            box->defaultButton()->click();
        });
        m_poll.start();
    }
    QStringList texts;

private:
    QTimer m_poll;
};

// Lowers the file size limit while it lives: writes beyond it fail as on a
// full disk, even for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
        : m_handler(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit small = m_old;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_handler)(int);
};

// When the next box opens, a shutdown comes: the box must be gone at once.
// Notes its text, and whether it went (else it is answered, not to hang).
struct ShutdownDuringBox {
    QString text;
    bool boxWent = false;
};
void shutdownDuringNextBox(Form1& w, ShutdownDuringBox* seen)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [&w, seen, poll] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        seen->text = box->text();
        w.shutdownRequested();
        seen->boxWent = !box->isVisible();
        if (!seen->boxWent)
            box->defaultButton()->click();
    });
    poll->start();
}

// Plays a whole game through the board's handlers, up to the all clear.
void playToTheEnd(Form1& w)
{
    startPlay(w);
    for (int n = 1; n <= kBoardSize; ++n)
        w.Command1_Click(buttonShowing(w, n));
}

} // namespace

class HistoryTableTest : public QObject {
    Q_OBJECT
private slots:
    void missingFileIsAnEmptyHistory();
    void loadShowsEveryRecord();
    void appendAfterLoad_data();
    void appendAfterLoad();
    void closeAndReopenKeepsTable();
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
};

void HistoryTableTest::missingFileIsAnEmptyHistory()
{
    WindowFolder folder;
    Form1 w;
    QCOMPARE(w.mfg_Grid->Rows(), 1);
    QCOMPARE(int(w.rowNumber), 1);
    QVERIFY(!folder.exists()); // nothing is written until the window closes
    w.Grid_Add_Item();
    QCOMPARE(w.mfg_Grid->TextMatrix(1, 0), QStringLiteral("1"));
    w.close();
    QVERIFY(folder.exists());
    QCOMPARE(folder.read().count("\r\n"), 1);
}

void HistoryTableTest::loadShowsEveryRecord()
{
    WindowFolder folder;
    folder.write(kTwoRecords);
    Form1 w;
    const FlexGrid& grid = *w.mfg_Grid;
    QCOMPARE(grid.Rows(), 3);
    QCOMPARE(rowOf(grid, 1), QStringList({"1", "2005/8/7", "15:41:24", "3", "0:35:07", "0.73秒", "○", ""}));
    QCOMPARE(rowOf(grid, 2), QStringList({"2", "2026/12/22", "9:05:00", "0", "1:00:42", "1.25秒", "", "○"}));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 8; ++c)
            QCOMPARE(grid.CellAlignment(r, c), FlexGrid::kAlignCenterCenter);
    QCOMPARE(grid.Row(), 2);
    QCOMPARE(grid.Col(), 7);
    QCOMPARE(int(w.rowNumber), 3);
    // The view shows the same, and cannot be edited.
    w.mfg_Grid->refreshView();
    QCOMPARE(grid.model()->rowCount(), 2);
    QCOMPARE(grid.model()->index(1, 5).data().toString(), QStringLiteral("1.25秒"));
    QCOMPARE(grid.model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("プレイ時間"));
    QVERIFY(!(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable));
    QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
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
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    Form1& w = *window;
    w.mfg_Grid->refreshView();
    if (row > 0) {
        // Click the cell, as a player would.
        const QModelIndex index = w.mfg_Grid->model()->index(row - 1, col);
        const QRect cell = w.mfg_Grid->visualRect(index);
        QTest::mouseClick(w.mfg_Grid->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        w.mfg_Grid->setRow(row);
        w.mfg_Grid->setCol(col);
    }
    QCOMPARE(w.mfg_Grid->Row(), row);
    QCOMPARE(w.mfg_Grid->Col(), col);
    w.Grid_Add_Item();
    QCOMPARE(w.mfg_Grid->Rows(), 4);
    QCOMPARE(w.mfg_Grid->TextMatrix(3, 0), QStringLiteral("3"));
    QCOMPARE(int(w.rowNumber), 3);
    QCOMPARE(w.mfg_Grid->Row(), 3);
    QCOMPARE(w.mfg_Grid->Col(), 7);
    for (int c = 0; c < 8; ++c)
        QCOMPARE(w.mfg_Grid->CellAlignment(3, c), FlexGrid::kAlignCenterCenter);
}

void HistoryTableTest::closeAndReopenKeepsTable()
{
    WindowFolder folder;
    folder.write(kTwoRecords);
    QList<QStringList> before;
    {
        Form1 w;
        w.lbl_s->setText(QStringLiteral("0:30:00"));
        w.game.clockSeconds = 30;
        w.Grid_Add_Item();
        for (int r = 1; r < w.mfg_Grid->Rows(); ++r)
            before << rowOf(*w.mfg_Grid, r);
        w.close();
    }
    const QByteArray saved = folder.read();
    QVERIFY(saved.startsWith(kTwoRecords)); // what was read is written back byte for byte
    QCOMPARE(saved.count("\r\n"), 3);
    Form1 again;
    QCOMPARE(again.mfg_Grid->Rows(), 4);
    for (int r = 1; r < 4; ++r)
        QCOMPARE(rowOf(*again.mfg_Grid, r), before[r - 1]);
    again.close();
    QCOMPARE(folder.read(), saved);
}

void HistoryTableTest::closeWithHeaderOnlyLeavesEmptyFile()
{
    WindowFolder folder;
    folder.write("stale");
    {
        Form1 w;
        QCOMPARE(w.mfg_Grid->Rows(), 1);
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
    folder.write(kTwoRecords.left(kTwoRecords.indexOf('\n') + 1));
    Form1 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.Grid_Add_Item(); // a game cleared earlier in the run
    w.cmd_start_Click();
    for (int i = 0; i < countdownTicks; ++i)
        w.tmr_Count_Timer();
    w.close();
    QVERIFY(!w.tmr_Count->isActive());
    QVERIFY(!w.Timer1->isActive());
    const QByteArray saved = folder.read();
    QVERIFY(saved.startsWith(kTwoRecords.left(kTwoRecords.indexOf('\n') + 1)));
    QCOMPARE(saved.count("\r\n"), 2);
}

void HistoryTableTest::recordFields_data()
{
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("perCorrect");
    QTest::newRow("0:35:07") << "0:35:07" << "0.73秒";
    QTest::newRow("1:00:42") << "1:00:42" << "1.25秒";
    QTest::newRow("0:30:00, a half going up") << "0:30:00" << "0.63秒";
    QTest::newRow("0:35:99, hundredths don't count") << "0:35:99" << "0.73秒";
    QTest::newRow("under one second") << "0:00:99" << "0.00秒";
    QTest::newRow("the longest game") << "255:59:99" << "319.98秒";
}

void HistoryTableTest::recordFields()
{
    QFETCH(QString, clock);
    QFETCH(QString, perCorrect);
    WindowFolder folder;
    Form1 w;
    const QStringList parts = clock.split(u':');
    w.game.clockMinutes = static_cast<std::uint8_t>(parts[0].toInt());
    w.game.clockSeconds = static_cast<std::uint8_t>(parts[1].toInt());
    w.game.clockHundredths = static_cast<std::uint8_t>(parts[2].toInt());
    w.game.missCount = 4;
    w.lbl_s->setText(clock);
    const QDateTime before = QDateTime::currentDateTime();
    w.Grid_Add_Item();
    const QDateTime after = QDateTime::currentDateTime();
    const QStringList row = rowOf(*w.mfg_Grid, 1);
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
        w.chk1_next->setChecked(!c.hideHint);
        w.chk3_delete->setChecked(!c.erase);
        startPlay(w);
        w.chk1_next->setChecked(c.hideHint);
        w.chk3_delete->setChecked(c.erase);
        w.Grid_Add_Item();
        QCOMPARE(w.mfg_Grid->TextMatrix(row, 6), QString::fromUtf8(c.hint));
        QCOMPARE(w.mfg_Grid->TextMatrix(row, 7), QString::fromUtf8(c.eraseMark));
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
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    Form1& w = *window;
    w.Grid_Add_Item(); // a record of this run, in the table only
    SeenBox seen;
    answerNextBox(&seen, answer);
    w.cmdDel->click();
    QCOMPARE(seen.title, QStringLiteral("履歴削除"));
    QCOMPARE(seen.text, QStringLiteral("履歴を削除してもいいですか？"));
    QCOMPARE(seen.buttons, QStringList({"はい(&Y)", "いいえ(&N)"}));
    QCOMPARE(seen.defaultButton, QStringLiteral("はい(&Y)"));
    QVERIFY(!seen.hasIcon);
    if (cleared) {
        QCOMPARE(folder.read().size(), 0);
        QVERIFY(folder.exists());
        QCOMPARE(w.mfg_Grid->Rows(), 1);
        QCOMPARE(w.mfg_Grid->TextMatrix(0, 1), QStringLiteral("日付"));
        w.Grid_Add_Item();
        QCOMPARE(w.mfg_Grid->TextMatrix(1, 0), QStringLiteral("1"));
    } else {
        QCOMPARE(folder.read(), kTwoRecords);
        QCOMPARE(w.mfg_Grid->Rows(), 4);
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
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    Form1& w = *window;
    QTimer::singleShot(100, &w, [key] {
        QWidget* box = QApplication::activeModalWidget();
        QVERIFY(box);
        QTest::keyClick(box, Qt::Key(key));
    });
    w.cmdDel_Click();
    QCOMPARE(w.mfg_Grid->Rows(), cleared ? 1 : 3);
}

// A save that cannot be made leaves what was there and says so.
void HistoryTableTest::failedSaveKeepsTheOldFile()
{
    WindowFolder folder;
    folder.write(kTwoRecords);
    Form1 w;
    w.Grid_Add_Item();
    // The disk "fills up": no file may grow past 100 bytes.
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 100;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    SeenBox seen;
    answerNextBox(&seen);
    w.close();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
    QVERIFY2(seen.text.contains(QStringLiteral("履歴を保存できませんでした")), qPrintable(seen.text));
    QCOMPARE(seen.buttons, QStringList({"OK"}));
    QCOMPARE(folder.read(), kTwoRecords);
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
    QCOMPARE(w.mfg_Grid->Rows(), 1);
    w.Grid_Add_Item();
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
    const QByteArray broken = kTwoRecords + "\"2026/1/1\",\"1:00:00\",many,\"0:01:00\",\"0.02\x95\x62\",\"\",\"\"\r\n";
    folder.write(broken);
    {
        Form1 w;
        QCOMPARE(w.mfg_Grid->Rows(), 3); // the two good records
        w.close();
    }
    QCOMPARE(folder.read(), kTwoRecords);
    const QStringList copies = QDir(folder.path(QString())).entryList({QStringLiteral("date.txt.*")}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(folder.read(copies[0]), broken);
}

void HistoryTableTest::whatTheLoadLeftOutIsTold_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("records"); // read into the table
    QTest::addColumn<QStringList>("says");

    const QByteArray utf8 = "\"2005/8/7\",\"15:41:24\",3,\"0:35:07\",\"0.73\xe7\xa7\x92\",\"\xe2\x97\x8b\",\"\"\r\n";
    const QStringList isUtf8{QStringLiteral("UTF-8"), QStringLiteral("Shift_JIS（CP932）"), QStringLiteral("2 行")};
    QTest::newRow("a garbage line") << kTwoRecords.left(kTwoRecords.indexOf('\n') + 1) + "garbage line\r\n"
                                           + kTwoRecords.mid(kTwoRecords.indexOf('\n') + 1)
                                    << 2 << QStringList{QStringLiteral("読み込めない行が 1 行")};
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
        QCOMPARE(w.mfg_Grid->Rows(), records + 1);
        w.show();
        QTRY_COMPARE(boxes.texts.size(), 1);
        for (const QString& part : says)
            QVERIFY2(boxes.texts[0].contains(part), qPrintable(boxes.texts[0]));
        QVERIFY(boxes.texts[0].contains(QDir::toNativeSeparators(folder.path(QStringLiteral("date.txt.kept-1")))));
        w.close();
    }
    QCOMPARE(boxes.texts.size(), 1);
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
    QVERIFY(HistoryFile::write(folder.path(), records));
    Form1 w;
    QCOMPARE(w.mfg_Grid->Rows(), kMaxHistoryRecords + 1);
    QCOMPARE(int(w.rowNumber), kMaxHistoryRecords + 1);
    w.lbl_s->setText(QStringLiteral("newest"));
    w.Grid_Add_Item();
    QCOMPARE(w.mfg_Grid->Rows(), kMaxHistoryRecords + 1);
    QCOMPARE(w.mfg_Grid->TextMatrix(1, 4), QStringLiteral("1"));
    QCOMPARE(w.mfg_Grid->TextMatrix(1, 0), QStringLiteral("1"));
    QCOMPARE(w.mfg_Grid->TextMatrix(kMaxHistoryRecords, 4), QStringLiteral("newest"));
    QCOMPARE(w.mfg_Grid->TextMatrix(kMaxHistoryRecords, 0), QString::number(kMaxHistoryRecords));
    QCOMPARE(int(w.rowNumber), kMaxHistoryRecords);
    QCOMPARE(folder.read(QStringLiteral("date.txt.overflow")), HistoryFile::encodeLine(records[0]));
    w.close();
    Form1 again;
    QCOMPARE(again.mfg_Grid->Rows(), kMaxHistoryRecords + 1);
    QCOMPARE(again.mfg_Grid->TextMatrix(kMaxHistoryRecords, 4), QStringLiteral("newest"));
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
    QVERIFY(HistoryFile::write(folder.path(), records));
    Form1 w;
    BoxWatch boxes;
    for (int game = 0; game < 2; ++game) {
        playToTheEnd(w);
        QTRY_COMPARE(boxes.texts.size(), game == 0 ? 2 : 3);
    }
    QCOMPARE(boxes.texts[0], QStringLiteral("全てクリアしました｡"));
    QVERIFY2(boxes.texts[1].contains(QDir::toNativeSeparators(folder.path(QStringLiteral("date.txt.overflow")))),
             qPrintable(boxes.texts[1]));
    QCOMPARE(boxes.texts[2], QStringLiteral("全てクリアしました｡"));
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
    QVERIFY(HistoryFile::write(folder.path(), records));
    const QByteArray original = folder.read();
    Form1 w;
    QCOMPARE(w.mfg_Grid->Rows(), kMaxHistoryRecords + 1);
    QCOMPARE(w.mfg_Grid->TextMatrix(1, 4), QStringLiteral("10"));
    QCOMPARE(w.mfg_Grid->TextMatrix(kMaxHistoryRecords, 4), QString::number(total - 1));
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
    folder.write(kTwoRecords);
    Form1 w;
    w.chk4_Save->setChecked(doNotSave);
    BoxWatch boxes;
    playToTheEnd(w);
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("全てクリアしました｡")});
    const QByteArray saved = folder.read();
    QVERIFY(saved.startsWith(kTwoRecords));
    QCOMPARE(saved.count("\r\n"), doNotSave ? 2 : 3);
    QCOMPARE(w.mfg_Grid->Rows(), doNotSave ? 3 : 4);
}

// A shutdown while the all-clear box is open ends the box; the handler goes
// on (the record is added and saved), then the window closes.
void HistoryTableTest::shutdownDuringTheAllClearBox()
{
    WindowFolder folder;
    folder.write(kTwoRecords);
    Form1 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    startPlay(w);
    for (int n = 1; n < kBoardSize; ++n)
        w.Command1_Click(buttonShowing(w, n));
    ShutdownDuringBox seen;
    shutdownDuringNextBox(w, &seen);
    w.Command1_Click(buttonShowing(w, kBoardSize));
    QCOMPARE(seen.text, QStringLiteral("全てクリアしました｡"));
    QVERIFY(seen.boxWent);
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
    folder.write(kTwoRecords);
    Form1 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.Grid_Add_Item();
    ShutdownDuringBox seen;
    shutdownDuringNextBox(w, &seen);
    {
        const FileSizeLimit full(100);
        w.close();
    }
    QVERIFY2(seen.text.contains(QStringLiteral("履歴を保存できませんでした")), qPrintable(seen.text));
    QVERIFY(seen.boxWent);
    QVERIFY(!w.isVisible());
    QCOMPARE(folder.read(), kTwoRecords);
}

// Once a shutdown has begun nobody may be left to answer: a save that fails
// goes to standard error, the all-clear box and CLEAR's question never open.
void HistoryTableTest::shutdownNeverOpensABox()
{
    WindowFolder folder;
    folder.write(kTwoRecords);
    Form1 w;
    BoxWatch boxes;
    w.shutdownRequested();
    QVERIFY(!w.isVisible());
    w.cmdDel_Click();
    QCOMPARE(folder.read(), kTwoRecords); // the question is answered No
    {
        const FileSizeLimit full(100);
        playToTheEnd(w);
    }
    QCOMPARE(w.mfg_Grid->Rows(), 4);
    QCOMPARE(folder.read(), kTwoRecords);
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'\n')));
}

// A damaged file whose original bytes can't be copied aside is never
// replaced: the player is told at the start and at the next all clear.
void HistoryTableTest::damagedFileThatCannotBeKeptIsNeverReplaced()
{
    WindowFolder folder;
    QByteArray damaged = kTwoRecords;
    for (int i = 0; i < 300; ++i)
        damaged += "\"2026/1/1\",\"1:00:00\",many,\"0:01:00\",\"0.02\x95\x62\",\"\",\"\"\r\n";
    folder.write(damaged);
    std::unique_ptr<Form1> w;
    {
        const FileSizeLimit full(1000); // the copy can't be written
        w = std::make_unique<Form1>();
    }
    QCOMPARE(w->mfg_Grid->Rows(), 3);
    BoxWatch boxes;
    w->show();
    QTRY_COMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].contains(QStringLiteral("控えを残せませんでした")), qPrintable(boxes.texts[0]));
    QVERIFY(boxes.texts[0].contains(QStringLiteral("ファイルが大きすぎます")));
    QVERIFY(boxes.texts[0].contains(folder.path()));
    playToTheEnd(*w);
    QCOMPARE(boxes.texts.size(), 3);
    QCOMPARE(boxes.texts[1], QStringLiteral("全てクリアしました｡"));
    QVERIFY2(boxes.texts[2].contains(QStringLiteral("履歴を保存できませんでした")), qPrintable(boxes.texts[2]));
    w->close();
    QCOMPARE(boxes.texts.size(), 4); // the close says once more what is lost
    QCOMPARE(folder.read(), damaged);
    QCOMPARE(QDir(folder.path(QString())).entryList(QDir::Files), QStringList{QStringLiteral("date.txt")});
}

void HistoryTableTest::clearMovesAnUnreadFileAside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("sizeLimit"); // while loading; 0: none
    QTest::addColumn<QString>("told");  // at the load

    QByteArray tooLarge = kTwoRecords;
    while (tooLarge.size() <= HistoryFile::kMaxFileBytes)
        tooLarge += kTwoRecords;
    QByteArray damaged = kTwoRecords;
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
        const FileSizeLimit full(static_cast<rlim_t>(sizeLimit));
        window = std::make_unique<Form1>();
    } else {
        window = std::make_unique<Form1>();
    }
    Form1& w = *window;
    BoxWatch boxes;
    w.show();
    QTRY_COMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].contains(told), qPrintable(boxes.texts[0]));
    w.cmdDel_Click(); // answered Yes
    QCOMPARE(boxes.texts.size(), 3);
    QCOMPARE(boxes.texts[1], QStringLiteral("履歴を削除してもいいですか？"));
    const QString kept = folder.path(QStringLiteral("date.txt.kept-1"));
    QVERIFY2(boxes.texts[2].contains(QDir::toNativeSeparators(kept)), qPrintable(boxes.texts[2]));
    QCOMPARE(folder.read(QStringLiteral("date.txt.kept-1")), bytes);
    QVERIFY(folder.exists());
    QCOMPARE(folder.read().size(), 0);
    QCOMPARE(w.mfg_Grid->Rows(), 1);
    playToTheEnd(w); // the history is ours again: the game is saved
    QCOMPARE(boxes.texts.size(), 4);
    QCOMPARE(folder.read().count("\r\n"), 1);
    w.close();
    QCOMPARE(boxes.texts.size(), 4);
    QCOMPARE(folder.read(QStringLiteral("date.txt.kept-1")), bytes);
    QCOMPARE(QDir(folder.path(QString())).entryList(QDir::Files).size(), 2);
}

QTEST_MAIN(HistoryTableTest)
#include "history_table_test.moc"
