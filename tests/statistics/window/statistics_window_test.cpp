// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics window on the real game window: how it opens, that it
// follows the history table, and what its chart holds.
#include "fixture.h"

#include "flexgrid.h"
#include "statisticslauncher.h"
#include "placement.h"
#include "statisticsplacement.h"

#include <qcustomplot.h>

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QFileDialog>
#include <QFontInfo>
#include <QMenu>
#include <QRawFont>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>

namespace {

// Games in code page 932: "○" is 81 9B, "秒" is 95 62. Marks (hint, erase):
// row 1 (○, ), 2 (○, ○), 3 (, ), 4 (○, ), 5 (, ○), 6 an unreadable play
// time, 7 (○, ). The newest readable game has the hint only.
const QByteArray kHistory = "\"2026/12/20\",\"20:14:03\",4,\"1:12:45\",\"1.50\x95\x62\",\"\x81\x9b\",\"\"\r\n"
                            "\"2026/12/20\",\"21:02:51\",2,\"0:58:09\",\"1.21\x95\x62\",\"\x81\x9b\",\"\x81\x9b\"\r\n"
                            "\"2026/12/21\",\"7:45:30\",0,\"0:49:62\",\"1.02\x95\x62\",\"\",\"\"\r\n"
                            "\"2026/12/22\",\"12:30:18\",1,\"0:44:07\",\"0.92\x95\x62\",\"\x81\x9b\",\"\"\r\n"
                            "\"2026/12/22\",\"12:31:00\",3,\"0:50:00\",\"1.04\x95\x62\",\"\",\"\x81\x9b\"\r\n"
                            "\"2026/12/23\",\"9:00:00\",0,\"fast\",\"0.00\x95\x62\",\"\x81\x9b\",\"\"\r\n"
                            "\"2026/12/23\",\"9:10:00\",5,\"0:40:00\",\"0.83\x95\x62\",\"\x81\x9b\",\"\"\r\n";

// A figure's value: the label its name labels.
QString figure(QWidget* window, const QString& name)
{
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text() == name && label->buddy() && label->buddy()->objectName().startsWith(QLatin1String("figure")))
            return static_cast<QLabel*>(label->buddy())->text();
    }
    return QStringLiteral("no figure %1").arg(name);
}

QCPGraph* graphNamed(QCustomPlot* plot, const QString& name)
{
    for (int i = 0; i < plot->graphCount(); ++i) {
        if (plot->graph(i)->name() == name)
            return plot->graph(i);
    }
    return nullptr;
}

template <typename Container>
QList<double> valuesOf(const Container& data)
{
    QList<double> values;
    for (auto it = data->constBegin(); it != data->constEnd(); ++it)
        values << it->mainValue();
    return values;
}

template <typename Container>
QList<double> keysOf(const Container& data)
{
    QList<double> keys;
    for (auto it = data->constBegin(); it != data->constEnd(); ++it)
        keys << it->mainKey();
    return keys;
}

// Plays a whole game through the board's handlers; a BoxWatch answers its boxes.
void playAGame(Form1& w)
{
    startPlay(w);
    for (int n = 1; n <= kBoardSize; ++n) {
        if (n == kBoardSize) {
            drive(w).game().clockMinutes = 0;
            drive(w).game().clockSeconds = 33;
            drive(w).game().clockHundredths = 31; // the tick makes it 0:33:32
            drive(w).Timer1_Timer();
        }
        if (!pressNumber(w, n))
            return;
    }
}

QMenu* openMenu()
{
    QMenu* menu = nullptr;
    const bool open = QTest::qWaitFor([&menu] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu && menu->isVisible();
    });
    return open ? menu : nullptr;
}

// A history of one group (neither hint nor erase), a game a line, each
// played in `hundredths` with `misses`.
QByteArray historyOf(const QList<int>& hundredths, const QList<int>& misses = {})
{
    QByteArray history;
    for (int i = 0; i < hundredths.size(); ++i) {
        const int t = hundredths[i];
        history += "\"2026/12/1\",\"10:00:00\"," + QByteArray::number(i < misses.size() ? misses[i] : 0) + ",\""
            + QStringLiteral("%1:%2:%3")
                  .arg(t / 6000)
                  .arg(t / 100 % 60, 2, 10, QLatin1Char('0'))
                  .arg(t % 100, 2, 10, QLatin1Char('0'))
                  .toLatin1()
            + "\",\"1.25\x95\x62\",\"\",\"\"\r\n";
    }
    return history;
}

QComboBox* groupBox(QWidget* window)
{
    return window->findChild<QComboBox*>(QStringLiteral("group"));
}

} // namespace

class StatisticsWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt's own file dialog, which a test can answer, also where the
    // platform's (Windows') would open.
    void initTestCase() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }
    void init() { m_folder = std::make_unique<WindowFolder>(); }
    void cleanup()
    {
        m_window.reset();
        m_folder.reset();
    }

    void opensFromTheTablesMenu_data();
    void opensFromTheTablesMenu();
    void opensFromTheShortcutAndRaisesWhenOpen();
    void opensOnTheNewestGamesGroup();
    void chartHoldsExactlyTheGroupsGames_data();
    void chartHoldsExactlyTheGroupsGames();
    void clearedGameAppearsAtOnce();
    void reviewsTheGameJustPlayed();
    void unsavedGameAddsNothing();
    void clearEmptiesIt();
    void fullHistoryDropsItsOldestInTheChartToo();
    void averageOf100FromThe100thGame_data();
    void averageOf100FromThe100thGame();
    void timesAxisKeepsToTheBulk_data();
    void timesAxisKeepsToTheBulk();
    void rangeChoosesTheFiguresAndTheChart_data();
    void rangeChoosesTheFiguresAndTheChart();
    void newestGamesBestsAreNoticed_data();
    void newestGamesBestsAreNoticed();
    void averagesSayHowTheyAreTaken_data();
    void averagesSayHowTheyAreTaken();
    void legendStandsOutsideTheData_data();
    void legendStandsOutsideTheData();
    void wheelAndDragMoveAlongTheGames_data();
    void wheelAndDragMoveAlongTheGames();
    void hoveringAPointShowsItsRow();
    void savesThePicture();
    void savesTheRangesGamesAsCsv_data();
    void savesTheRangesGamesAsCsv();
    void closingTheGameEndsTheProgram();
    void japaneseTextsInAJapaneseFace();
    void fitsBesideTheGameWindow();
    void placedWhereTheGameStaysInSight_data();
    void placedWhereTheGameStaysInSight();
    void opensClearOfTheBoard();
    void closesFromTheKeyboard_data();
    void closesFromTheKeyboard();
    void nothingIsCutAtItsLeastSize();
    void figuresTakeMoreColumnsWhenWide_data();
    void figuresTakeMoreColumnsWhenWide();
    void todayTurnsAtMidnight();
    void screenReadersReadEveryFiguresValue();
    void screenReadersHearWhatTheChartShows();
    void viewChoosesTheGraphs_data();
    void viewChoosesTheGraphs();
    void daysShowGapsAndCounts_data();
    void daysShowGapsAndCounts();
    void spreadMarksTheNewestAndTheAverage();
    void missBarsFollowAResize();
    void copiesTheFigures();
    void missingModuleIsSaid();

private:
    Form1& shown(const QByteArray& history = kHistory)
    {
        m_folder->write(history);
        m_window = std::make_unique<Form1>();
        m_window->show();
        [this] { QVERIFY(WindowWait::exposed(m_window.get())); }();
        return *m_window;
    }
    QWidget* opened(Form1& w)
    {
        drive(w).statistics().open();
        QWidget* window = drive(w).statistics().window();
        if (window)
            [window] { QVERIFY(WindowWait::exposed(window)); }();
        return window;
    }

    std::unique_ptr<WindowFolder> m_folder;
    std::unique_ptr<Form1> m_window;
};

void StatisticsWindowTest::opensFromTheTablesMenu_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("right click") << "mouse";
    QTest::newRow("menu key") << "menu";
    QTest::newRow("shift+F10") << "shift+F10";
}

void StatisticsWindowTest::opensFromTheTablesMenu()
{
    QFETCH(QString, how);
    Form1& w = shown();
    FlexGrid* table = drive(w).mfg_Grid();
    table->setFocus();
    if (how == QLatin1String("mouse")) {
        const QPoint at(40, 30);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &event);
    } else if (how == QLatin1String("menu")) {
        QTest::keyClick(table, Qt::Key_Menu);
    } else {
        QTest::keyClick(table, Qt::Key_F10, Qt::ShiftModifier);
    }
    QMenu* menu = openMenu();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 2); // and ヘルプ, the game's help
    QAction* item = menu->actions().constFirst();
    QCOMPARE(item->text(), QStringLiteral("成績を見る..."));
    QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    QVERIFY(item->isShortcutVisibleInContextMenu());
    QVERIFY(!drive(w).statistics().window());
    if (how == QLatin1String("mouse")) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    } else {
        // From the keyboard the item is chosen already.
        QCOMPARE(menu->activeAction(), item);
        QTest::keyClick(menu, Qt::Key_Return);
    }
    QWidget* window = drive(w).statistics().window();
    QVERIFY(window);
    QVERIFY(WindowWait::exposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("成績 - Quimbel"));
    QVERIFY(!window->isModal());
    // The game goes on beside it.
    startPlay(w);
    QVERIFY(drive(w).Command1(0)->isEnabled());
}

void StatisticsWindowTest::opensFromTheShortcutAndRaisesWhenOpen()
{
    Form1& w = shown();
    w.activateWindow();
    QVERIFY(WindowWait::active(&w));
    QTest::keyClick(&w, Qt::Key_T, Qt::ControlModifier);
    QPointer<QWidget> first = drive(w).statistics().window();
    QVERIFY(first);
    QVERIFY(WindowWait::exposed(first));
    w.activateWindow();
    QVERIFY(WindowWait::active(&w));
    QTest::keyClick(drive(w).Command1(3), Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(drive(w).statistics().window(), first.data());
    QVERIFY(WindowWait::active(first));
    int windows = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        windows += top->isVisible() && top->windowTitle() == QStringLiteral("成績 - Quimbel");
    QCOMPARE(windows, 1);
    // Closed, it is gone; the shortcut makes a new one.
    first->close();
    QTRY_VERIFY(!first);
    QVERIFY(!drive(w).statistics().window());
    drive(w).statistics().open();
    QVERIFY(drive(w).statistics().window());
}

void StatisticsWindowTest::opensOnTheNewestGamesGroup()
{
    Form1& w = shown();
    QWidget* window = opened(w);
    QVERIFY(window);
    QCOMPARE(groupBox(window)->currentText(), QStringLiteral("ヒントあり・数字消しなし"));
    QCOMPARE(figure(window, QStringLiteral("ゲーム数")), QStringLiteral("3"));
    QCOMPARE(figure(window, QStringLiteral("ベスト")), QStringLiteral("0:40:00（2026/12/23）"));
    QCOMPARE(figure(window, QStringLiteral("現在の5回平均")), QStringLiteral("—"));
    auto* unreadable = window->findChild<QLabel*>(QStringLiteral("unreadable"));
    QVERIFY(unreadable->isVisible());
    QCOMPARE(unreadable->text(), QStringLiteral("1 件の記録は数値として読めないため除いています"));
    QCOMPARE(groupBox(window)->count(), 5);
    QCOMPARE(groupBox(window)->itemText(0), QStringLiteral("すべて"));
}

void StatisticsWindowTest::chartHoldsExactlyTheGroupsGames_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QList<double>>("seconds");
    QTest::addColumn<QList<double>>("misses");
    QTest::newRow("all") << "すべて" << QList<double>{72.45, 58.09, 49.62, 44.07, 50.0, 40.0}
                         << QList<double>{4, 2, 0, 1, 3, 5};
    QTest::newRow("hint only") << "ヒントあり・数字消しなし" << QList<double>{72.45, 44.07, 40.0}
                               << QList<double>{4, 1, 5};
    QTest::newRow("hint and erase") << "ヒントあり・数字消しあり" << QList<double>{58.09} << QList<double>{2};
    QTest::newRow("erase only") << "ヒントなし・数字消しあり" << QList<double>{50.0} << QList<double>{3};
    QTest::newRow("neither") << "ヒントなし・数字消しなし" << QList<double>{49.62} << QList<double>{0};
}

void StatisticsWindowTest::chartHoldsExactlyTheGroupsGames()
{
    QFETCH(QString, group);
    QFETCH(QList<double>, seconds);
    QFETCH(QList<double>, misses);
    Form1& w = shown();
    QWidget* window = opened(w);
    QVERIFY(window);
    groupBox(window)->setCurrentText(group);
    auto* plot = window->findChild<QCustomPlot*>();
    QVERIFY(plot);
    QList<double> numbers;
    for (int i = 1; i <= seconds.size(); ++i)
        numbers << i;
    QCPGraph* times = graphNamed(plot, QStringLiteral("プレイ時間"));
    QVERIFY(times);
    QCOMPARE(keysOf(times->data()), numbers);
    QCOMPARE(valuesOf(times->data()), seconds);
    QCOMPARE(keysOf(graphNamed(plot, QStringLiteral("ミス"))->data()), numbers);
    QCOMPARE(valuesOf(graphNamed(plot, QStringLiteral("ミス"))->data()), misses);
    // The misses in their own strip under the times, over the same games.
    QCPAxisRect* strip = graphNamed(plot, QStringLiteral("ミス"))->keyAxis()->axisRect();
    QVERIFY(strip != plot->axisRect());
    QCOMPARE(plot->axisRects().size(), 2);
    QVERIFY(strip->rect().top() >= plot->axisRect()->rect().bottom());
    QCOMPARE(strip->left(), plot->axisRect()->left());
    QCOMPARE(strip->width(), plot->axisRect()->width());
    QCOMPARE(strip->axis(QCPAxis::atBottom)->range(), plot->xAxis->range());
    QVERIFY(strip->axis(QCPAxis::atLeft)->range().upper >= *std::max_element(misses.begin(), misses.end()));
    QList<double> best;
    for (double s : seconds)
        best << (best.isEmpty() ? s : std::min(best.last(), s));
    QCOMPARE(valuesOf(graphNamed(plot, QStringLiteral("ベスト"))->data()), best);
    // Fewer than 12 games: no running average yet.
    QCOMPARE(graphNamed(plot, QStringLiteral("12回平均"))->dataCount(), 0);
    QCOMPARE(figure(window, QStringLiteral("ゲーム数")), QString::number(seconds.size()));
    // So few games are all within the times' axis.
    for (double s : seconds)
        QVERIFY(plot->yAxis->range().contains(s));
    QCOMPARE(graphNamed(plot, QStringLiteral("軸の外"))->dataCount(), 0);
}

void StatisticsWindowTest::clearedGameAppearsAtOnce()
{
    const BoxWatch boxes;
    Form1& w = shown();
    QWidget* window = opened(w);
    QVERIFY(window);
    auto* plot = window->findChild<QCustomPlot*>();
    QCPGraph* times = graphNamed(plot, QStringLiteral("プレイ時間"));
    QCOMPARE(times->dataCount(), 3);
    playAGame(w); // hint on, erase off: the group shown
    QTRY_COMPARE(times->dataCount(), 4);
    QCOMPARE(valuesOf(times->data()).last(), 33.32);
    QCOMPARE(figure(window, QStringLiteral("ベスト")).left(7), QStringLiteral("0:33:32"));
    QCOMPARE(figure(window, QStringLiteral("今日のゲーム数")), QStringLiteral("1"));
    QCOMPARE(figure(window, QStringLiteral("今日のベスト")), QStringLiteral("0:33:32"));
}

// The history keeps the game's presses: the review shows it as it was played.
void StatisticsWindowTest::reviewsTheGameJustPlayed()
{
    const BoxWatch boxes;
    Form1& w = shown();
    QWidget* window = opened(w);
    QVERIFY(window);
    auto* views = window->findChild<QTabWidget*>(QStringLiteral("views"));
    views->setCurrentWidget(window->findChild<QWidget*>(QStringLiteral("thisGame")));
    auto* which = window->findChild<QLabel*>(QStringLiteral("reviewedGame"));
    auto* parts = window->findChild<QStackedWidget*>(QStringLiteral("gameParts"));
    QVERIFY(which && parts);
    // None of the history's games has its presses.
    QVERIFY(which->text().contains(QStringLiteral("2026/12/23 9:10:00")));
    QCOMPARE(parts->currentIndex(), 1);
    playAGame(w);
    const int row = drive(w).mfg_Grid()->Rows() - 1;
    QTRY_VERIFY2(which->text().contains(drive(w).mfg_Grid()->TextMatrix(row, 2)), qPrintable(which->text()));
    QVERIFY(which->text().contains(QStringLiteral("0:33:32")));
    QCOMPARE(parts->currentIndex(), 0);
    auto* bars = window->findChild<QCustomPlot*>(QStringLiteral("findTimes"));
    QCOMPARE(bars->plottable(0)->interface1D()->dataCount(), kBoardSize);
    const QString slowest = window->findChild<QLabel*>(QStringLiteral("slowest"))->text();
    QCOMPARE(slowest.count(QStringLiteral(" 秒")), 5);
}

void StatisticsWindowTest::unsavedGameAddsNothing()
{
    const BoxWatch boxes;
    Form1& w = shown();
    QWidget* window = opened(w);
    QVERIFY(window);
    auto* plot = window->findChild<QCustomPlot*>();
    drive(w).chk4_Save()->setChecked(true);
    playAGame(w);
    drive(w).chk4_Save()->setChecked(false);
    playAGame(w);
    QTRY_COMPARE(drive(w).mfg_Grid()->Rows(), 9);
    QTRY_COMPARE(graphNamed(plot, QStringLiteral("プレイ時間"))->dataCount(), 4);
    QCOMPARE(figure(window, QStringLiteral("今日のゲーム数")), QStringLiteral("1"));
}

void StatisticsWindowTest::clearEmptiesIt()
{
    Form1& w = shown();
    QWidget* window = opened(w);
    QVERIFY(window);
    auto* plot = window->findChild<QCustomPlot*>();
    groupBox(window)->setCurrentText(QStringLiteral("すべて"));
    answerNextBox(nullptr, QStringLiteral("はい(&Y)"));
    drive(w).cmdDel_Click();
    QTRY_COMPARE(figure(window, QStringLiteral("ゲーム数")), QStringLiteral("0"));
    for (int i = 0; i < plot->plottableCount(); ++i)
        QCOMPARE(plot->plottable(i)->interface1D()->dataCount(), 0);
    QCOMPARE(figure(window, QStringLiteral("ベスト")), QStringLiteral("—"));
    QCOMPARE(figure(window, QStringLiteral("平均プレイ時間")), QStringLiteral("—"));
    QVERIFY(!window->findChild<QLabel*>(QStringLiteral("unreadable"))->isVisible());
}

void StatisticsWindowTest::fullHistoryDropsItsOldestInTheChartToo()
{
    const BoxWatch boxes;
    // A full history of one group, each game a hundredth slower than the last.
    QByteArray history;
    for (int i = 0; i < kMaxHistoryRecords; ++i) {
        const int t = 6000 + i;
        history += "\"2026/12/1\",\"10:00:00\"," + QByteArray::number(i % 7) + ",\""
            + QStringLiteral("%1:%2:%3")
                  .arg(t / 6000)
                  .arg(t / 100 % 60, 2, 10, QLatin1Char('0'))
                  .arg(t % 100, 2, 10, QLatin1Char('0'))
                  .toLatin1()
            + "\",\"1.25\x95\x62\",\"\",\"\"\r\n";
    }
    Form1& w = shown(history);
    QWidget* window = opened(w);
    QVERIFY(window);
    auto* plot = window->findChild<QCustomPlot*>();
    QCPGraph* times = graphNamed(plot, QStringLiteral("プレイ時間"));
    QCOMPARE(times->dataCount(), kMaxHistoryRecords);
    QCOMPARE(figure(window, QStringLiteral("ベスト")), QStringLiteral("1:00:00（2026/12/1）"));
    drive(w).chk1_next()->setChecked(true); // no hint: the group shown
    playAGame(w);
    // The all clear's box, then the one that says the oldest record was kept aside.
    QTRY_COMPARE(boxes.seen().size(), 2);
    QTRY_COMPARE(figure(window, QStringLiteral("ベスト")).left(7), QStringLiteral("0:33:32"));
    QCOMPARE(times->dataCount(), kMaxHistoryRecords);
    QCOMPARE(times->data()->at(0)->value, 60.01);
    QCOMPARE(times->data()->at(kMaxHistoryRecords - 1)->value, 33.32);
    QCOMPARE(graphNamed(plot, QStringLiteral("12回平均"))->dataCount(), kMaxHistoryRecords - 11);
    // The ranges: every game, the last 1,000, the last 100.
    auto* range = window->findChild<QComboBox*>(QStringLiteral("range"));
    QCOMPARE(range->count(), 5);
    const QList<double> lowest{0.5, kMaxHistoryRecords - 999.5, kMaxHistoryRecords - 99.5};
    for (int i = 0; i < 3; ++i) {
        range->setCurrentIndex(i);
        QCOMPARE(plot->xAxis->range().lower, lowest[i]);
        QCOMPARE(plot->xAxis->range().upper, kMaxHistoryRecords + 0.5);
        // The slowest game shown stays within the axis.
        QVERIFY(plot->yAxis->range().upper >= 60 + (kMaxHistoryRecords - 1) / 100.0);
    }
}

void StatisticsWindowTest::averageOf100FromThe100thGame_data()
{
    QTest::addColumn<int>("games");
    QTest::newRow("99 games") << 99;
    QTest::newRow("100 games") << 100;
    QTest::newRow("130 games") << 130;
}

// Beside the average of 12, that of 100, ending at the figures' current one.
void StatisticsWindowTest::averageOf100FromThe100thGame()
{
    QFETCH(int, games);
    QList<int> times;
    for (int i = 0; i < games; ++i)
        times << 4000 + i * 37 % 1000;
    Form1& w = shown(historyOf(times));
    QWidget* window = opened(w);
    QVERIFY(window);
    auto* plot = window->findChild<QCustomPlot*>();
    QCPGraph* average = graphNamed(plot, QStringLiteral("100回平均"));
    QVERIFY(average);
    QCOMPARE(graphNamed(plot, QStringLiteral("12回平均"))->dataCount(), games - 11);
    QCOMPARE(average->dataCount(), std::max(0, games - 99));
    if (games < 100) {
        QCOMPARE(figure(window, QStringLiteral("現在の100回平均")), QStringLiteral("—"));
        return;
    }
    QCOMPARE(average->data()->at(0)->key, 100.0);
    QCOMPARE(average->data()->at(average->dataCount() - 1)->key, double(games));
    const double last = average->data()->at(average->dataCount() - 1)->value;
    const int hundredths = qRound(last * 100);
    QCOMPARE(figure(window, QStringLiteral("現在の100回平均")),
             QStringLiteral("%1:%2:%3")
                 .arg(hundredths / 6000)
                 .arg(hundredths / 100 % 60, 2, 10, QLatin1Char('0'))
                 .arg(hundredths % 100, 2, 10, QLatin1Char('0')));
}

void StatisticsWindowTest::timesAxisKeepsToTheBulk_data()
{
    QTest::addColumn<int>("outlier");
    QTest::addColumn<bool>("slow");
    QTest::newRow("a slow game") << 30000 << true;
    QTest::newRow("a very slow game") << 359999 << true;
    QTest::newRow("a fast game") << 500 << false;
}

// 200 games between 40 and 49.9 seconds and one far from them: the axis
// spans the 200, the one is marked on its edge.
void StatisticsWindowTest::timesAxisKeepsToTheBulk()
{
    QFETCH(int, outlier);
    QFETCH(bool, slow);
    QList<int> times;
    for (int i = 0; i < 201; ++i)
        times << (i == 100 ? outlier : 4000 + i % 100 * 10);
    Form1& w = shown(historyOf(times));
    QWidget* window = opened(w);
    QVERIFY(window);
    auto* plot = window->findChild<QCustomPlot*>();
    QVERIFY(plot);
    const QCPRange axis = plot->yAxis->range();
    QVERIFY2(axis.lower <= 40 && axis.upper >= 49.9,
             qPrintable(QStringLiteral("%1 to %2").arg(axis.lower).arg(axis.upper)));
    QVERIFY(!axis.contains(outlier / 100.0));
    QVERIFY(axis.size() < 30);
    QCPGraph* beyond = graphNamed(plot, QStringLiteral("軸の外"));
    QVERIFY(beyond);
    QCOMPARE(keysOf(beyond->data()), QList<double>{101});
    QCOMPARE(valuesOf(beyond->data()), QList<double>{slow ? axis.upper : axis.lower});
    // The chart still holds the game's own time.
    QCOMPARE(graphNamed(plot, QStringLiteral("プレイ時間"))->data()->at(100)->value, outlier / 100.0);
}

void StatisticsWindowTest::rangeChoosesTheFiguresAndTheChart_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("games");
    QTest::addColumn<QString>("best");
    QTest::addColumn<QString>("cover");
    QTest::addColumn<double>("lowest");
    QTest::addColumn<double>("highest");
    // Every group: rows 1 to 5 and 7, on 12/20, 12/20, 12/21, 12/22, 12/22
    // and 12/23; today is 2026/12/22.
    const QDate none;
    QTest::newRow("all") << 0 << none << none << "6" << "0:40:00（2026/12/23）"
                         << "対象: 6 ゲーム（2026/12/20 〜 2026/12/23）" << 0.5 << 6.5;
    QTest::newRow("last 1,000") << 1 << none << none << "6" << "0:40:00（2026/12/23）"
                                << "対象: 6 ゲーム（2026/12/20 〜 2026/12/23）" << 0.5 << 6.5;
    QTest::newRow("last 100") << 2 << none << none << "6" << "0:40:00（2026/12/23）"
                              << "対象: 6 ゲーム（2026/12/20 〜 2026/12/23）" << 0.5 << 6.5;
    QTest::newRow("today") << 3 << none << none << "2" << "0:44:07（2026/12/22）" << "対象: 2 ゲーム（2026/12/22）"
                           << 3.5 << 5.5;
    QTest::newRow("a span of dates") << 4 << QDate(2026, 12, 21) << QDate(2026, 12, 22) << "3"
                                     << "0:44:07（2026/12/22）" << "対象: 3 ゲーム（2026/12/21 〜 2026/12/22）" << 2.5
                                     << 5.5;
    QTest::newRow("one day") << 4 << QDate(2026, 12, 20) << QDate(2026, 12, 20) << "2" << "0:58:09（2026/12/20）"
                             << "対象: 2 ゲーム（2026/12/20）" << 0.5 << 2.5;
    QTest::newRow("a span that ends before it starts") << 4 << QDate(2026, 12, 23) << QDate(2026, 12, 20) << "0"
                                                        << "—" << "対象: 0 ゲーム" << 6.5 << 7.5;
    QTest::newRow("a span without games") << 4 << QDate(2027, 1, 1) << QDate(2027, 1, 31) << "0" << "—"
                                           << "対象: 0 ゲーム" << 6.5 << 7.5;
}

// The range chosen makes the figures, the chart's span and the line that
// says what they cover; the days of a span show only while it is chosen.
void StatisticsWindowTest::rangeChoosesTheFiguresAndTheChart()
{
    QFETCH(int, range);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, games);
    QFETCH(QString, best);
    QFETCH(QString, cover);
    QFETCH(double, lowest);
    QFETCH(double, highest);
    Form1& w = shown();
    QWidget* window = opened(w);
    QVERIFY(window);
    QVERIFY(QMetaObject::invokeMethod(window, "setClock", Q_ARG(QDateTime, QDateTime(QDate(2026, 12, 22), QTime(15, 0)))));
    groupBox(window)->setCurrentText(QStringLiteral("すべて"));
    auto* fromEdit = window->findChild<QDateEdit*>(QStringLiteral("from"));
    auto* toEdit = window->findChild<QDateEdit*>(QStringLiteral("to"));
    QVERIFY(fromEdit && toEdit);
    QVERIFY(!fromEdit->isVisible() && !toEdit->isVisible());
    if (from.isValid()) {
        fromEdit->setDate(from);
        toEdit->setDate(to);
    }
    auto* rangeBox = window->findChild<QComboBox*>(QStringLiteral("range"));
    rangeBox->setCurrentIndex(range);
    QCOMPARE(fromEdit->isVisible(), from.isValid());
    QCOMPARE(toEdit->isVisible(), from.isValid());
    QCOMPARE(figure(window, QStringLiteral("ゲーム数")), games);
    QCOMPARE(figure(window, QStringLiteral("ベスト")), best);
    auto* coverLabel = window->findChild<QLabel*>(QStringLiteral("cover"));
    QVERIFY(coverLabel && coverLabel->isVisible());
    QCOMPARE(coverLabel->text(), cover);
    auto* plot = window->findChild<QCustomPlot*>();
    QCOMPARE(plot->xAxis->range().lower, lowest);
    QCOMPARE(plot->xAxis->range().upper, highest);
    // The chart still numbers every game of the group.
    QCOMPARE(graphNamed(plot, QStringLiteral("プレイ時間"))->dataCount(), 6);
    // A span's days, changed while it is chosen, change the figures at once.
    if (from.isValid()) {
        fromEdit->setDate(QDate(2026, 12, 20));
        toEdit->setDate(QDate(2026, 12, 23));
        QCOMPARE(figure(window, QStringLiteral("ゲーム数")), QStringLiteral("6"));
        QCOMPARE(coverLabel->text(), QStringLiteral("対象: 6 ゲーム（2026/12/20 〜 2026/12/23）"));
    }
}

void StatisticsWindowTest::newestGamesBestsAreNoticed_data()
{
    QTest::addColumn<QByteArray>("history");
    QTest::addColumn<bool>("openedAfter");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // The hint-only games of kHistory: 1:12:45, 0:44:07, 0:40:00; the game
    // played takes 0:33:32.
    const QString fortyBeat = QStringLiteral("新記録: 0:40:00（前 0:44:07、-0:04:07）");
    const QString played = QStringLiteral("新記録: 0:33:32（前 0:40:00、-0:06:68）");
    QTest::newRow("a best, the window open") << kHistory << false << fortyBeat << played;
    QTest::newRow("a best, the window opened after") << kHistory << true << QString() << played;
    const QByteArray faster = kHistory + "\"2026/12/23\",\"9:20:00\",0,\"0:20:00\",\"0.42\x95\x62\",\"\x81\x9b\",\"\"\r\n";
    QTest::newRow("no best, the window open")
        << faster << false << QStringLiteral("新記録: 0:20:00（前 0:40:00、-0:20:00）") << QString();
    QTest::newRow("no best, the window opened after") << faster << true << QString() << QString();
}

// The notice of the bests the newest game of the group set: there whenever
// the window shows that group, until its next game, read as itself.
void StatisticsWindowTest::newestGamesBestsAreNoticed()
{
    QFETCH(QByteArray, history);
    QFETCH(bool, openedAfter);
    QFETCH(QString, before);
    QFETCH(QString, after);
    const BoxWatch boxes;
    Form1& w = shown(history);
    const auto notice = [](QWidget* window) {
        auto* label = window->findChild<QLabel*>(QStringLiteral("newBest"));
        return label && label->isVisible() ? label->text() : QString();
    };
    QWidget* window = nullptr;
    if (!openedAfter) {
        window = opened(w);
        QVERIFY(window);
        QCOMPARE(notice(window), before);
    }
    const int rows = drive(w).mfg_Grid()->Rows();
    playAGame(w); // hint on, erase off
    QTRY_COMPARE(drive(w).mfg_Grid()->Rows(), rows + 1);
    if (openedAfter) {
        window = opened(w);
        QVERIFY(window);
    }
    QTRY_COMPARE(notice(window), after);
    auto* label = window->findChild<QLabel*>(QStringLiteral("newBest"));
    if (!after.isEmpty()) {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(label);
        QVERIFY(read);
        QCOMPARE(read->text(QAccessible::Name), after);
    }
    // Another group's newest game set none of its own.
    groupBox(window)->setCurrentText(QStringLiteral("ヒントなし・数字消しなし"));
    QCOMPARE(notice(window), QString());
}

void StatisticsWindowTest::averagesSayHowTheyAreTaken_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("said");
    QTest::newRow("current of 5") << "現在の5回平均" << true;
    QTest::newRow("best of 12") << "ベスト12回平均" << true;
    QTest::newRow("current of 50") << "現在の50回平均" << true;
    QTest::newRow("best of 100") << "ベスト100回平均" << true;
    QTest::newRow("mean time") << "平均プレイ時間" << false;
    QTest::newRow("games") << "ゲーム数" << false;
}

// An average's name and value both tell, as a tooltip, how it is trimmed.
void StatisticsWindowTest::averagesSayHowTheyAreTaken()
{
    QFETCH(QString, name);
    QFETCH(bool, said);
    Form1& w = shown();
    QWidget* window = opened(w);
    QVERIFY(window);
    QLabel* label = nullptr;
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (l->text() == name && l->buddy())
            label = l;
    }
    QVERIFY(label);
    const QString rule = label->toolTip();
    QCOMPARE(static_cast<QLabel*>(label->buddy())->toolTip(), rule);
    QCOMPARE(rule.contains(QStringLiteral("最も速い1回と最も遅い1回を除いた平均")), said);
    QCOMPARE(rule.contains(QStringLiteral("50回では3回ずつ、100回では5回ずつ")), said);
}

void StatisticsWindowTest::legendStandsOutsideTheData_data()
{
    QTest::addColumn<bool>("least");
    QTest::newRow("as it opens") << false;
    QTest::newRow("at its least size") << true;
}

void StatisticsWindowTest::legendStandsOutsideTheData()
{
    QFETCH(bool, least);
    Form1& w = shown();
    QWidget* window = opened(w);
    QVERIFY(window);
    if (least)
        window->resize(window->minimumSize());
    auto* plot = window->findChild<QCustomPlot*>();
    plot->replot();
    QVERIFY(plot->legend->visible());
    QVERIFY(plot->legend->itemCount() >= 4);
    const QRect legend = plot->legend->outerRect();
    QVERIFY(legend.height() > 0);
    QVERIFY(plot->rect().contains(legend));
    for (QCPAxisRect* data : plot->axisRects())
        QVERIFY(!legend.intersects(data->rect()));
    // Every entry whole, on the legend's line.
    for (int i = 0; i < plot->legend->itemCount(); ++i)
        QVERIFY(legend.contains(plot->legend->item(i)->outerRect()));
}

void StatisticsWindowTest::wheelAndDragMoveAlongTheGames_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<bool>("inStrip");
    QTest::newRow("every game, over the times") << 0 << false;
    QTest::newRow("every game, over the misses") << 0 << true;
    QTest::newRow("the last 100, over the times") << 2 << false;
}

// The wheel zooms into the games, a drag runs along them, the times' axis
// stays; a double click shows the range's games again.
void StatisticsWindowTest::wheelAndDragMoveAlongTheGames()
{
    QFETCH(int, range);
    QFETCH(bool, inStrip);
    QList<int> times;
    for (int i = 0; i < 300; ++i)
        times << 4000 + i * 37 % 1000;
    Form1& w = shown(historyOf(times));
    QWidget* window = opened(w);
    QVERIFY(window);
    window->findChild<QComboBox*>(QStringLiteral("range"))->setCurrentIndex(range);
    auto* plot = window->findChild<QCustomPlot*>();
    plot->replot();
    const QCPRange span = plot->xAxis->range();
    const QCPRange values = plot->yAxis->range();
    QCPAxisRect* rect = inStrip ? plot->axisRects().last() : plot->axisRect();
    const QPoint at = rect->rect().center();
    const QPointF global = plot->mapToGlobal(QPointF(at));
    QWheelEvent wheel(QPointF(at), global, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(plot, &wheel);
    const QCPRange zoomed = plot->xAxis->range();
    QVERIFY(zoomed.size() < span.size());
    QVERIFY(span.contains(zoomed.lower) && span.contains(zoomed.upper));
    QCOMPARE(plot->yAxis->range(), values);
    QCOMPARE(plot->axisRects().last()->axis(QCPAxis::atBottom)->range(), zoomed);
    // A drag to the right shows earlier games.
    const QPoint to = at + QPoint(rect->width() / 10, 7);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), plot->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), plot->mapToGlobal(QPointF(to)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &release);
    QVERIFY(plot->xAxis->range().lower < zoomed.lower);
    QCOMPARE(plot->xAxis->range().size(), zoomed.size());
    QCOMPARE(plot->yAxis->range(), values);
    QTest::mouseDClick(plot, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(plot->xAxis->range(), span);
}

void StatisticsWindowTest::hoveringAPointShowsItsRow()
{
    Form1& w = shown();
    auto* window = opened(w);
    QVERIFY(window);
    groupBox(window)->setCurrentText(QStringLiteral("すべて"));
    auto* plot = window->findChild<QCustomPlot*>();
    // The fourth game, 0:44:07 on 2026/12/22.
    const QPoint at(qRound(plot->xAxis->coordToPixel(4)), qRound(plot->yAxis->coordToPixel(44.07)));
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(plot->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
    QTRY_VERIFY(QToolTip::isVisible());
    const QString text = QToolTip::text();
    QCOMPARE(text, QStringLiteral("回 4　日付 2026/12/22　時間 12:30:18　ミス 1　プレイ時間 0:44:07"));
}

void StatisticsWindowTest::savesThePicture()
{
    Form1& w = shown();
    auto* window = opened(w);
    QVERIFY(window);
    auto* save = window->findChild<QPushButton*>(QStringLiteral("save"));
    QCOMPARE(save->text(), QStringLiteral("画像を保存..."));
    const QString path = m_folder->path(QStringLiteral("chart.png"));
    // The file dialog, answered with a name.
    QTimer::singleShot(0, window, [path] {
        QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("画像を保存"));
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    save->click();
    const QImage image(path);
    QVERIFY(!image.isNull());
    auto* plot = window->findChild<QCustomPlot*>();
    // The chart under a line of its group, range and figures.
    QCOMPARE(image.width(), qRound(plot->width() * plot->devicePixelRatioF()));
    QVERIFY(image.height() > qRound(plot->height() * plot->devicePixelRatioF()));
}

void StatisticsWindowTest::savesTheRangesGamesAsCsv_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("zoomed");
    QTest::addColumn<QStringList>("days");
    const QDate none;
    QTest::newRow("every game") << 0 << none << none << false
                                << QStringList{"2026-12-20", "2026-12-20", "2026-12-21", "2026-12-22", "2026-12-22",
                                               "2026-12-23"};
    QTest::newRow("a span that ends before the last game")
        << 4 << QDate(2026, 12, 21) << QDate(2026, 12, 22) << false
        << QStringList{"2026-12-21", "2026-12-22", "2026-12-22"};
    QTest::newRow("a span, the chart zoomed into it")
        << 4 << QDate(2026, 12, 20) << QDate(2026, 12, 21) << true << QStringList{"2026-12-20", "2026-12-20", "2026-12-21"};
}

// The CSV holds the range's games, from its first to its last, however the
// chart is zoomed.
void StatisticsWindowTest::savesTheRangesGamesAsCsv()
{
    QFETCH(int, range);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, zoomed);
    QFETCH(QStringList, days);
    Form1& w = shown();
    auto* window = opened(w);
    QVERIFY(window);
    groupBox(window)->setCurrentText(QStringLiteral("すべて"));
    if (from.isValid()) {
        window->findChild<QDateEdit*>(QStringLiteral("from"))->setDate(from);
        window->findChild<QDateEdit*>(QStringLiteral("to"))->setDate(to);
    }
    window->findChild<QComboBox*>(QStringLiteral("range"))->setCurrentIndex(range);
    auto* plot = window->findChild<QCustomPlot*>();
    if (zoomed)
        plot->xAxis->setRange(1.5, 2.5);
    const QString path = m_folder->path(QStringLiteral("games.csv"));
    QTimer::singleShot(0, window, [path] {
        QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    window->findChild<QPushButton*>(QStringLiteral("saveCsv"))->click();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), days.size() + 1);
    for (int i = 0; i < days.size(); ++i)
        QVERIFY2(lines[i + 1].contains(days[i]), qPrintable(lines[i + 1]));
}

void StatisticsWindowTest::closingTheGameEndsTheProgram()
{
    Form1& w = shown();
    QPointer<QWidget> window = opened(w);
    QVERIFY(window);
    // Only the game window keeps the program going (lastWindowClosed is
    // emitted only in a running exec()).
    QVERIFY(w.testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(!window->testAttribute(Qt::WA_QuitOnClose));
    QVERIFY(w.close());
    // The window goes with the game's.
    m_window.reset();
    QVERIFY(!window);
}

// Every text of the window resolves to a face that has all its characters,
// which is what keeps them from showing as boxes; under X the window's own
// pixels are saved beside the test for a look.
void StatisticsWindowTest::japaneseTextsInAJapaneseFace()
{
    Form1& w = shown();
    auto* window = opened(w);
    QVERIFY(window);
    QList<QPair<QString, QFont>> items{{window->windowTitle(), window->font()}};
    for (QLabel* label : window->findChildren<QLabel*>())
        items.append({label->text().remove(u'&'), label->font()});
    for (QPushButton* button : window->findChildren<QPushButton*>())
        items.append({button->text(), button->font()});
    for (QComboBox* box : window->findChildren<QComboBox*>()) {
        for (int i = 0; i < box->count(); ++i)
            items.append({box->itemText(i), box->font()});
    }
    auto* plot = window->findChild<QCustomPlot*>();
    for (QCPAxis* axis : {plot->xAxis, plot->yAxis, plot->yAxis2})
        items.append({axis->label(), axis->labelFont()});
    for (int i = 0; i < plot->legend->itemCount(); ++i) {
        if (auto* item = qobject_cast<QCPPlottableLegendItem*>(plot->legend->item(i)))
            items.append({item->plottable()->name(), plot->legend->font()});
    }
    int japanese = 0;
    for (const auto& [text, font] : items) {
        const QFontInfo info(font);
        // The game's own face, as the platform maps it.
        QCOMPARE(info.family(), QFontInfo(QFont(QStringLiteral("ＭＳ Ｐゴシック"))).family());
        const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::Japanese);
        for (QChar c : text) {
            if (c.unicode() < 0x3000)
                continue;
            ++japanese;
            QVERIFY2(raw.supportsCharacter(c),
                     qPrintable(QStringLiteral("%1 in \"%2\": not in %3").arg(c).arg(text, info.family())));
        }
    }
    QVERIFY(japanese > 50);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // On the X server's screen a label shows as the label draws itself, and
    // not as the same text in a face without Japanese, which draws boxes.
    window->raise();
    window->activateWindow();
    QVERIFY(WindowWait::active(window));
    QLabel* label = nullptr;
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (l->text() == QStringLiteral("平均プレイ時間"))
            label = l;
    }
    QVERIFY(label);
    const QImage drawn = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QLabel boxes(label->text());
    QFont latin(QStringLiteral("DejaVu Sans"));
    latin.setPointSizeF(label->font().pointSizeF());
    latin.setStyleStrategy(QFont::NoFontMerging);
    boxes.setFont(latin);
    boxes.resize(label->size());
    const QImage boxed = boxes.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT(
        (shot = window->screen()
                    ->grabWindow(window->winId(), label->x(), label->y(), label->width(), label->height())
                    .toImage()
                    .convertToFormat(QImage::Format_RGB32),
         shot == drawn),
        10000);
    QVERIFY(shot != boxed);
}

void StatisticsWindowTest::fitsBesideTheGameWindow()
{
    Form1& w = shown();
    auto* window = opened(w);
    QVERIFY(window);
    // The game window's frame and this window's, side by side, within 1280 × 1024.
    QVERIFY2(w.frameGeometry().width() + window->frameGeometry().width() <= 1280,
             qPrintable(QStringLiteral("%1 + %2").arg(w.frameGeometry().width()).arg(window->frameGeometry().width())));
    QVERIFY(window->frameGeometry().height() <= 1024);
    QVERIFY(window->minimumSize() != window->maximumSize());
    // The game window stays where it was and as it was.
    QCOMPARE(w.size(), QSize(560, 545));
}

// Frame rects: the game window is 572 × 575 with its frame, the board, the
// clock and the buttons the top 560 × 330 of it, below its title bar.
void StatisticsWindowTest::placedWhereTheGameStaysInSight_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("game");
    QTest::addColumn<QRect>("expected");
    const QRect sxga(0, 0, 1280, 1024);
    QTest::newRow("1280x1024, game at the left") << sxga << QPoint(0, 100) << QRect(572, 100, 700, 640);
    QTest::newRow("1280x1024, game at the right") << sxga << QPoint(708, 100) << QRect(8, 100, 700, 640);
    // 354 either side: too narrow; below the board, over the table and options.
    QTest::newRow("1280x1024, game in the centre") << sxga << QPoint(354, 224) << QRect(354, 584, 700, 440);
    QTest::newRow("1280x1024, game low in the centre") << sxga << QPoint(354, 449) << QRect(354, 0, 700, 449);
    QTest::newRow("1920x1080, game in the centre") << QRect(0, 0, 1920, 1080) << QPoint(674, 252)
                                                   << QRect(1246, 252, 674, 640);
    QTest::newRow("1920x1080 beside a panel, game at the right")
        << QRect(64, 0, 1856, 1080) << QPoint(1348, 0) << QRect(648, 0, 700, 640);
    QTest::newRow("800x600: no room, the farther edge") << QRect(0, 0, 800, 600) << QPoint(100, 0)
                                                        << QRect(100, 0, 700, 600);
    QTest::newRow("640x480: no larger than the screen") << QRect(0, 0, 640, 480) << QPoint(0, 0)
                                                        << QRect(0, 0, 640, 480);
}

void StatisticsWindowTest::placedWhereTheGameStaysInSight()
{
    QFETCH(QRect, screen);
    QFETCH(QPoint, game);
    QFETCH(QRect, expected);
    const QRect gameFrame(game, QSize(572, 575));
    const QRect keep(game + QPoint(6, 30), QSize(560, 330));
    const QSize preferred(700, 640);
    const QSize least(420, 420);
    const QRect chosen = statisticsFrameRect(screen, gameFrame, keep, preferred, least);
    QCOMPARE(chosen, expected);
    if (screen.width() >= 1280 && screen.height() >= 1024) {
        QVERIFY(screen.contains(chosen));
        QVERIFY(!chosen.intersects(keep));
        QVERIFY(chosen.width() >= least.width() && chosen.height() >= least.height());
    }
}

// On the real window: none of the board, clock, NEXT, CLEAR and START is hidden.
void StatisticsWindowTest::opensClearOfTheBoard()
{
    Form1& w = shown();
    const QRect screen = w.screen()->availableGeometry();
    if (screen.width() < 1280 || screen.height() < 1024)
        QSKIP("a screen smaller than 1280 × 1024");
    // The game centres itself once its frame is known.
    QTRY_COMPARE(w.frameGeometry().topLeft(), centredFrameOrigin(screen, w.frameGeometry().size()));
    QWidget* window = opened(w);
    QVERIFY(window);
    QWidget* kept[] = {drive(w).lbl_s(), drive(w).lbl_next(), drive(w).cmdDel(), drive(w).cmd_start(),
                       drive(w).Command1(0), drive(w).Command1(kBoardSize - 1)};
    for (QWidget* part : kept) {
        const QRect onScreen(part->mapToGlobal(QPoint(0, 0)), part->size());
        QVERIFY2(!window->frameGeometry().intersects(onScreen), qPrintable(QStringLiteral("%1 %2,%3 %4x%5 against %6,%7 %8x%9").arg(part->objectName()).arg(onScreen.x()).arg(onScreen.y()).arg(onScreen.width()).arg(onScreen.height()).arg(window->frameGeometry().x()).arg(window->frameGeometry().y()).arg(window->frameGeometry().width()).arg(window->frameGeometry().height())));
    }
    QVERIFY2(screen.contains(window->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(window->frameGeometry().x()).arg(window->frameGeometry().y()).arg(window->frameGeometry().width()).arg(window->frameGeometry().height())));
}

void StatisticsWindowTest::closesFromTheKeyboard_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("Esc") << QKeySequence(Qt::Key_Escape);
    QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W);
}

void StatisticsWindowTest::closesFromTheKeyboard()
{
    QFETCH(QKeySequence, keys);
    Form1& w = shown();
    QPointer<QWidget> window = opened(w);
    QVERIFY(window);
    window->activateWindow();
    QVERIFY(WindowWait::active(window));
    QTest::keySequence(window, keys);
    QTRY_VERIFY(!window);
    QVERIFY(w.isVisible());
}

// At its least size every text of the window is whole, the longest figures
// (those of every game) among them.
void StatisticsWindowTest::nothingIsCutAtItsLeastSize()
{
    Form1& w = shown();
    QWidget* window = opened(w);
    QVERIFY(window);
    QVERIFY(window->minimumSize().isValid());
    groupBox(window)->setCurrentText(QStringLiteral("すべて"));
    window->resize(window->minimumSize());
    window->layout()->activate();
    QCOMPARE(window->size(), window->minimumSize());
    for (QWidget* part : window->findChildren<QWidget*>()) {
        const bool hasText = qobject_cast<QLabel*>(part) || qobject_cast<QPushButton*>(part)
            || qobject_cast<QComboBox*>(part);
        if (!hasText || !part->isVisibleTo(window))
            continue;
        const QSize needed = qobject_cast<QLabel*>(part) ? part->sizeHint() : part->minimumSizeHint();
        QVERIFY2(part->width() >= needed.width() && part->height() >= needed.height(),
                 qPrintable(QStringLiteral("%1: %2 × %3 for %4 × %5")
                                .arg(part->objectName(), QString::number(part->width()), QString::number(part->height()),
                                     QString::number(needed.width()), QString::number(needed.height()))));
    }
}

void StatisticsWindowTest::figuresTakeMoreColumnsWhenWide_data()
{
    QTest::addColumn<int>("width"); // 0: the least
    QTest::addColumn<int>("fewest");
    QTest::addColumn<int>("most");
    QTest::newRow("at its least width") << 0 << 2 << 2;
    QTest::newRow("1000 px wide") << 1000 << 3 << 4;
}

// A wide window lays the figures out in more columns, fewer lines, and the
// chart takes the lines they leave; every figure stays whole.
void StatisticsWindowTest::figuresTakeMoreColumnsWhenWide()
{
    QFETCH(int, width);
    QFETCH(int, fewest);
    QFETCH(int, most);
    Form1& w = shown();
    QWidget* window = opened(w);
    QVERIFY(window);
    groupBox(window)->setCurrentText(QStringLiteral("すべて"));
    const int height = window->minimumHeight() + 100;
    auto* plot = window->findChild<QCustomPlot*>();
    window->resize(window->minimumWidth(), height);
    QTRY_COMPARE(window->size(), QSize(window->minimumWidth(), height));
    window->layout()->activate();
    const int leastChart = plot->height();
    if (width > 0) {
        window->resize(width, height);
        QTRY_COMPARE(window->size(), QSize(width, height));
        window->layout()->activate();
    }
    QSet<int> columns;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->objectName().startsWith(QLatin1String("figure")))
            continue;
        columns << label->x();
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
        QVERIFY(window->rect().contains(label->geometry()));
    }
    QVERIFY2(columns.size() >= fewest && columns.size() <= most, qPrintable(QString::number(columns.size())));
    if (columns.size() > 2)
        QVERIFY2(plot->height() > leastChart,
                 qPrintable(QStringLiteral("%1 against %2").arg(plot->height()).arg(leastChart)));
}

// The games of "today" are those of the new day from its midnight on.
void StatisticsWindowTest::todayTurnsAtMidnight()
{
    Form1& w = shown();
    QWidget* window = opened(w);
    QVERIFY(window);
    groupBox(window)->setCurrentText(QStringLiteral("すべて"));
    QVERIFY(QMetaObject::invokeMethod(window, "setClock",
                                      Q_ARG(QDateTime, QDateTime(QDate(2026, 12, 22), QTime(23, 59, 59, 800)))));
    QCOMPARE(figure(window, QStringLiteral("今日のゲーム数")), QStringLiteral("2"));
    QCOMPARE(figure(window, QStringLiteral("今日のベスト")), QStringLiteral("0:44:07"));
    auto* midnight = window->findChild<QTimer*>(QStringLiteral("midnight"));
    QVERIFY(midnight);
    QVERIFY(midnight->isActive());
    QVERIFY(midnight->remainingTime() <= 250);
    // Its timer turns the day, no fixed wait.
    QTRY_COMPARE(figure(window, QStringLiteral("今日のゲーム数")), QStringLiteral("1"));
    QCOMPARE(figure(window, QStringLiteral("今日のベスト")), QStringLiteral("0:40:00"));
    // And is set for the next midnight.
    QVERIFY(midnight->isActive());
    QVERIFY(midnight->remainingTime() > 23 * 3600 * 1000);
}

// Each value is read as itself, labelled by its figure's name, and no name
// is read twice.
void StatisticsWindowTest::screenReadersReadEveryFiguresValue()
{
    Form1& w = shown();
    QWidget* window = opened(w);
    QVERIFY(window);
    QStringList names;
    const QList<QLabel*> values = window->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^figure\\d+$")));
    QVERIFY(values.size() >= 12);
    for (QLabel* value : values) {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(value);
        QVERIFY(read);
        QCOMPARE(read->text(QAccessible::Name), value->text());
        const auto labels = read->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QAccessibleInterface* label = labels.constFirst().first;
        QVERIFY(label);
        const QString name = label->text(QAccessible::Name);
        QVERIFY(!name.isEmpty());
        QVERIFY2(!names.contains(name), qPrintable(name));
        QVERIFY2(name != read->text(QAccessible::Name), qPrintable(name));
        names << name;
    }
    QVERIFY(names.contains(QStringLiteral("ゲーム数")));
    QCOMPARE(figure(window, QStringLiteral("ゲーム数")), QStringLiteral("3"));
}

void StatisticsWindowTest::screenReadersHearWhatTheChartShows()
{
    Form1& w = shown();
    QWidget* window = opened(w);
    QVERIFY(window);
    QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(window->findChild<QCustomPlot*>());
    QVERIFY(chart);
    QCOMPARE(chart->text(QAccessible::Name), QStringLiteral("グラフ"));
    const QString description = chart->text(QAccessible::Description);
    for (const char* part : {"ヒントあり・数字消しなし", "プレイ時間", "12回平均", "ベスト", "ミス", "3 ゲーム"})
        QVERIFY2(description.contains(QString::fromUtf8(part)), qPrintable(description));
    // It follows the group.
    groupBox(window)->setCurrentText(QStringLiteral("すべて"));
    QVERIFY2(chart->text(QAccessible::Description).contains(QStringLiteral("すべて の")), qPrintable(description));
    QVERIFY(chart->text(QAccessible::Description).contains(QStringLiteral("6 ゲーム")));
}

void StatisticsWindowTest::viewChoosesTheGraphs_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<QStringList>("graphs");
    QTest::addColumn<int>("rects");
    QTest::addColumn<QString>("described");
    QTest::newRow("games") << 0
                           << QStringList{QStringLiteral("ミス"), QStringLiteral("プレイ時間"), QStringLiteral("12回平均"),
                                          QStringLiteral("100回平均"), QStringLiteral("ベスト"), QStringLiteral("軸の外")}
                           << 2 << QStringLiteral("各ゲームのプレイ時間");
    QTest::newRow("days") << 1
                          << QStringList{QStringLiteral("その日のベスト"), QStringLiteral("その日の平均"),
                                         QStringLiteral("ゲーム数")}
                          << 2 << QStringLiteral("日ごとのベスト");
    QTest::newRow("spread") << 2
                            << QStringList{QStringLiteral("ゲーム数"), QStringLiteral("最新のゲーム"),
                                           QStringLiteral("現在の12回平均")}
                            << 1 << QStringLiteral("プレイ時間の分布");
}

// The view's graphs only, in the legend and drawn; the screen reader hears
// what it shows. Back to the games, the chart is as it opened.
void StatisticsWindowTest::viewChoosesTheGraphs()
{
    QFETCH(int, view);
    QFETCH(QStringList, graphs);
    QFETCH(int, rects);
    QFETCH(QString, described);
    Form1& w = shown();
    QWidget* window = opened(w);
    QVERIFY(window);
    auto* plot = window->findChild<QCustomPlot*>();
    auto* box = window->findChild<QComboBox*>(QStringLiteral("view"));
    QVERIFY(box);
    const QCPRange opening = plot->xAxis->range();
    box->setCurrentIndex(view);
    plot->replot();
    QStringList legend;
    for (int i = 0; i < plot->legend->itemCount(); ++i) {
        if (auto* item = qobject_cast<QCPPlottableLegendItem*>(plot->legend->item(i)))
            legend << item->plottable()->name();
    }
    QCOMPARE(legend, graphs);
    for (int i = 0; i < plot->plottableCount(); ++i) {
        QCPAbstractPlottable* p = plot->plottable(i);
        QCOMPARE(p->realVisibility(), plot->legend->hasItemWithPlottable(p));
    }
    QCOMPARE(plot->axisRects().size(), rects);
    for (QCPAxisRect* rect : plot->axisRects())
        QVERIFY(!plot->legend->outerRect().intersects(rect->rect()));
    for (int i = 0; i < plot->legend->itemCount(); ++i)
        QVERIFY(plot->legend->outerRect().contains(plot->legend->item(i)->outerRect()));
    const QString description = QAccessible::queryAccessibleInterface(plot)->text(QAccessible::Description);
    QVERIFY2(description.contains(described), qPrintable(description));
    box->setCurrentIndex(0);
    QCOMPARE(plot->axisRects().size(), 2);
    QCOMPARE(plot->xAxis->range(), opening);
    QCOMPARE(graphNamed(plot, QStringLiteral("プレイ時間"))->dataCount(), 3);
    QVERIFY(graphNamed(plot, QStringLiteral("プレイ時間"))->realVisibility());
}

void StatisticsWindowTest::daysShowGapsAndCounts_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QList<double>>("best");
    QTest::addColumn<QList<double>>("mean");
    QTest::addColumn<QList<double>>("games");
    // -1: a day without games, where the lines break.
    QTest::newRow("hint only") << QStringLiteral("ヒントあり・数字消しなし") << QList<double>{72.45, -1, 44.07, 40}
                               << QList<double>{72.45, -1, 44.07, 40} << QList<double>{1, 0, 1, 1};
    QTest::newRow("all") << QStringLiteral("すべて") << QList<double>{58.09, 49.62, 44.07, 40}
                         << QList<double>{65.27, 49.62, 47.035, 40} << QList<double>{2, 1, 2, 1};
}

// A point a day from 2026/12/20 to 12/23, dates along the axis.
void StatisticsWindowTest::daysShowGapsAndCounts()
{
    QFETCH(QString, group);
    QFETCH(QList<double>, best);
    QFETCH(QList<double>, mean);
    QFETCH(QList<double>, games);
    Form1& w = shown();
    QWidget* window = opened(w);
    QVERIFY(window);
    groupBox(window)->setCurrentText(group);
    window->findChild<QComboBox*>(QStringLiteral("view"))->setCurrentIndex(1);
    auto* plot = window->findChild<QCustomPlot*>();
    const auto gapped = [](QList<double> values) {
        for (double& v : values)
            v = std::isnan(v) ? -1 : std::round(v * 1000) / 1000;
        return values;
    };
    QList<double> days;
    for (int i = 0; i < 4; ++i)
        days << QCPAxisTickerDateTime::dateTimeToKey(QDate(2026, 12, 20 + i));
    QCOMPARE(keysOf(graphNamed(plot, QStringLiteral("その日のベスト"))->data()), days);
    QCOMPARE(gapped(valuesOf(graphNamed(plot, QStringLiteral("その日のベスト"))->data())), best);
    QCOMPARE(gapped(valuesOf(graphNamed(plot, QStringLiteral("その日の平均"))->data())), mean);
    auto* bars = qobject_cast<QCPBars*>(plot->plottable(plot->plottableCount() - 1));
    for (int i = 0; i < plot->plottableCount(); ++i) {
        auto* b = qobject_cast<QCPBars*>(plot->plottable(i));
        if (b && b->realVisibility())
            bars = b;
    }
    QVERIFY(bars);
    QCOMPARE(keysOf(bars->data()), days);
    QCOMPARE(valuesOf(bars->data()), games);
    QVERIFY(bars->keyAxis()->axisRect() != plot->axisRect());
    auto dates = plot->xAxis->ticker().dynamicCast<QCPAxisTickerDateTime>();
    QVERIFY(dates);
    QCOMPARE(dates->dateTimeFormat(), QStringLiteral("yyyy/M/d"));
    QVERIFY(plot->xAxis->range().contains(days.first()) && plot->xAxis->range().contains(days.last()));
}

// The bins hold every game of the range; the newest game and the current
// average of 12 stand over them as vertical lines.
void StatisticsWindowTest::spreadMarksTheNewestAndTheAverage()
{
    QList<int> times;
    for (int i = 0; i < 12; ++i)
        times << 4000 + i * 50;
    for (int i = 0; i < 11; ++i)
        times << 4500;
    times << 4300;
    Form1& w = shown(historyOf(times));
    QWidget* window = opened(w);
    QVERIFY(window);
    window->findChild<QComboBox*>(QStringLiteral("view"))->setCurrentIndex(2);
    auto* plot = window->findChild<QCustomPlot*>();
    QCPBars* bins = nullptr;
    for (int i = 0; i < plot->plottableCount(); ++i) {
        auto* b = qobject_cast<QCPBars*>(plot->plottable(i));
        if (b && b->realVisibility())
            bins = b;
    }
    QVERIFY(bins);
    double total = 0;
    for (double count : valuesOf(bins->data()))
        total += count;
    QCOMPARE(total, 24.0);
    const QList<double> keys = keysOf(bins->data());
    QVERIFY(keys.size() >= 2);
    QCOMPARE(keys[1] - keys[0], bins->width());
    QCOMPARE(bins->widthType(), QCPBars::wtPlotCoords);
    // Whole numbers of games along the counts' axis.
    plot->replot();
    for (double tick : plot->yAxis->tickVector())
        QCOMPARE(tick, std::round(tick));
    QCOMPARE(keysOf(graphNamed(plot, QStringLiteral("最新のゲーム"))->data()), (QList<double>{43, 43}));
    QCOMPARE(keysOf(graphNamed(plot, QStringLiteral("現在の12回平均"))->data()), (QList<double>{45, 45}));
    QCOMPARE(figure(window, QStringLiteral("現在の12回平均")), QStringLiteral("0:45:00"));
    // The lines rise from the axis to the top of the bins.
    const QList<double> heights = valuesOf(graphNamed(plot, QStringLiteral("最新のゲーム"))->data());
    QCOMPARE(heights.first(), 0.0);
    const QList<double> counts = valuesOf(bins->data());
    QVERIFY(heights.last() >= *std::max_element(counts.begin(), counts.end()));
    for (double at : {43.0, 45.0, keys.first(), keys.last()})
        QVERIFY(plot->xAxis->range().contains(at));
}

// The misses' bars are as wide as a part of a game's room, after a resize too.
void StatisticsWindowTest::missBarsFollowAResize()
{
    QList<int> times, misses;
    for (int i = 0; i < 60; ++i) {
        times << 4000 + i * 10;
        misses << i % 4;
    }
    Form1& w = shown(historyOf(times, misses));
    QWidget* window = opened(w);
    QVERIFY(window);
    auto* plot = window->findChild<QCustomPlot*>();
    QCPGraph* bars = graphNamed(plot, QStringLiteral("ミス"));
    const auto expected = [plot] {
        const double perGame = std::abs(plot->xAxis->coordToPixel(1) - plot->xAxis->coordToPixel(0));
        return std::clamp(perGame * 0.6, 1.0, 16.0);
    };
    plot->replot();
    QCOMPARE(bars->pen().widthF(), expected());
    const double before = bars->pen().widthF();
    window->resize(window->width() * 3 / 2, window->height());
    QTRY_VERIFY(bars->pen().widthF() > before);
    QCOMPARE(bars->pen().widthF(), expected());
}

// Ctrl+C: the group, then each figure's name and value, a tab between.
void StatisticsWindowTest::copiesTheFigures()
{
    Form1& w = shown();
    QWidget* window = opened(w);
    QVERIFY(window);
    window->activateWindow();
    QVERIFY(WindowWait::active(window));
    QGuiApplication::clipboard()->clear();
    QTest::keySequence(window, QKeySequence::Copy);
    QTRY_VERIFY(!QGuiApplication::clipboard()->text().isEmpty());
    const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), QStringLiteral("グループ\tヒントあり・数字消しなし"));
    QVERIFY(lines.contains(QStringLiteral("ゲーム数\t3")));
    QVERIFY(lines.contains(QStringLiteral("ベスト\t0:40:00（2026/12/23）")));
    QVERIFY(lines.contains(QStringLiteral("現在の5回平均\t—")));
    const int figures = static_cast<int>(window->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^figure\\d+$"))).size());
    QCOMPARE(lines.size(), 1 + figures);
    for (const QString& line : lines)
        QCOMPARE(line.count(u'\t'), 1);
}

// Without its module the window says so, and the game goes on.
void StatisticsWindowTest::missingModuleIsSaid()
{
    for (const QString& other : StatisticsLauncher::moduleCandidates().mid(1)) {
        if (QFile::exists(other))
            QSKIP("the installed game's module would be found");
    }
    Form1& w = shown();
    // The module beside the test, put aside for the while.
    struct Aside {
        QString module = StatisticsLauncher::moduleCandidates().constFirst();
        QString aside = module + QStringLiteral(".aside");
        bool moved = QFile::rename(module, aside);
        ~Aside()
        {
            if (moved)
                QFile::rename(aside, module);
        }
    } aside;
    QVERIFY(aside.moved);
    SeenBox seen;
    answerNextBox(&seen);
    drive(w).statistics().open();
    QVERIFY(!drive(w).statistics().window());
    QVERIFY2(seen.text.startsWith(QStringLiteral("成績の画面を開けません。")), qPrintable(seen.text));
    QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
    startPlay(w);
    QVERIFY(drive(w).Command1(0)->isEnabled());
}

QTEST_MAIN(StatisticsWindowTest)
#include "statistics_window_test.moc"
