// SPDX-License-Identifier: GPL-3.0-or-later
// The review in the statistics window, over rows of our own with their
// presses: one game's find times, misses, slowest finds and board, the
// game chosen on the chart, and the means over the range and group.
#include "boardview.h"
#include "review.h"
#include "statisticswindow.h"

#include <qcustomplot.h>

#include <QAccessible>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

// One row in the history table's columns (回, 日付, 時間, ミス, プレイ時間,
// 1正解当り, ヒント, 数字消し) and its presses.
struct Row {
    QStringList cells;
    std::optional<Play> play;
};

class Rows : public HistoryRows {
public:
    QList<Row> rows;
    int count() const override { return static_cast<int>(rows.size()); }
    QString cell(int row, int column) const override
    {
        return row >= 1 && row <= count() ? rows.at(row - 1).cells.value(column) : QString();
    }
    std::optional<Play> play(int row) const override
    {
        return row >= 1 && row <= count() ? rows.at(row - 1).play : std::nullopt;
    }
};

// Each number's button in every deal here: 7 is prime to 48.
int buttonOf(int number)
{
    for (int b = 0; b < kBoardSize; ++b) {
        if ((b * 7) % kBoardSize + 1 == number)
            return b;
    }
    return -1;
}

// Find times: 0.50 s plus 10 ms a number, but those given.
using Times = QMap<int, int>;   // number, ms
using Misses = QMap<int, int>;  // number, wrong presses while it was looked for

std::array<int, kBoardSize> findMsOf(const Times& slow)
{
    std::array<int, kBoardSize> ms{};
    for (int n = 1; n <= kBoardSize; ++n)
        ms[static_cast<size_t>(n - 1)] = slow.value(n, 500 + 10 * n);
    return ms;
}

Play playOf(const Times& slow, const Misses& misses = {})
{
    Play play;
    for (int b = 0; b < kBoardSize; ++b)
        play.deal[static_cast<size_t>(b)] = static_cast<quint8>((b * 7) % kBoardSize + 1);
    const auto ms = findMsOf(slow);
    quint32 at = 0;
    for (int n = 1; n <= kBoardSize; ++n) {
        at += static_cast<quint32>(ms[static_cast<size_t>(n - 1)]);
        for (int m = 0; m < misses.value(n); ++m)
            play.presses.append({static_cast<quint8>(buttonOf(n % kBoardSize + 1)), at - 1, false});
        play.presses.append({static_cast<quint8>(buttonOf(n)), at, true});
    }
    return play;
}

Row rowOf(int number, const QString& date, const QString& time, const std::optional<Play>& play, bool hint = false)
{
    const int hundredths = play ? static_cast<int>(play->presses.constLast().msSinceDeal / 10) : 4000;
    const QString playTime = QStringLiteral("%1:%2:%3")
                                 .arg(hundredths / 6000)
                                 .arg(hundredths / 100 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    int misses = 0;
    for (const Press& p : play ? play->presses : QList<Press>())
        misses += p.right ? 0 : 1;
    return {{QString::number(number), date, time, QString::number(misses), playTime, QStringLiteral("1.00秒"),
             hint ? QStringLiteral("○") : QString(), QString()},
            play};
}

template <typename T>
T* part(QWidget* window, const QString& name)
{
    T* found = window->findChild<T*>(name);
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

QList<double> barValues(QCustomPlot* plot)
{
    QList<double> values;
    auto* bars = qobject_cast<QCPBars*>(plot->plottable(0));
    for (auto it = bars->data()->constBegin(); it != bars->data()->constEnd(); ++it)
        values << it->mainValue();
    return values;
}

QString text(QWidget* window, const QString& label)
{
    auto* l = part<QLabel>(window, label);
    return l ? l->text() : QString();
}

// The grey of a cell's fill, away from its number.
int greyOf(QWidget* cell)
{
    return qGray(cell->grab().toImage().pixel(3, 3));
}

QString spoken(QObject* object, QAccessible::Text what = QAccessible::Name)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(object);
    return a ? a->text(what) : QStringLiteral("no interface");
}

} // namespace

class StatisticsReviewTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        m_window.reset();
        m_rows.rows.clear();
    }

    void oneGamesFindTimes_data();
    void oneGamesFindTimes();
    void gameWithoutPressesSaysSo_data();
    void gameWithoutPressesSaysSo();
    void clickOnAPointChoosesItsGame();
    void newGamePlayedIsShown();
    void rangeAndGroupChooseTheMeans_data();
    void rangeAndGroupChooseTheMeans();
    void screenReadersReadTheFindTimes();
    void plotsTakeTheDarkPalette();
    void pagesLeaveTheLeastSize_data();
    void pagesLeaveTheLeastSize();

private:
    StatisticsWindow* opened()
    {
        m_window = std::make_unique<StatisticsWindow>(&m_rows, nullptr);
        m_window->setClock(QDateTime(QDate(2026, 12, 23), QTime(12, 0)));
        m_window->show();
        [this] { QVERIFY(QTest::qWaitForWindowExposed(m_window.get())); }();
        return m_window.get();
    }
    QTabWidget* views() { return part<QTabWidget>(m_window.get(), QStringLiteral("views")); }
    // A page of the review shown, laid out.
    void showPage(const char* name)
    {
        views()->setCurrentWidget(part<QWidget>(m_window.get(), QString::fromLatin1(name)));
        for (int i = 0; i < 4; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    Rows m_rows;
    std::unique_ptr<StatisticsWindow> m_window;
};

void StatisticsReviewTest::oneGamesFindTimes_data()
{
    QTest::addColumn<Times>("slow");
    QTest::addColumn<Misses>("misses");
    QTest::addColumn<QStringList>("slowest");
    QTest::addColumn<QList<double>>("marked"); // the numbers whose bars carry a miss
    QTest::addColumn<QStringList>("counts");   // the counts written over them, where more than one

    QTest::newRow("no misses, the last numbers slowest")
        << Times{} << Misses{}
        << QStringList{"48: 0.98 秒", "47: 0.97 秒", "46: 0.96 秒", "45: 0.95 秒", "44: 0.94 秒"} << QList<double>{}
        << QStringList{};
    QTest::newRow("two slow finds, misses on them")
        << Times{{17, 3050}, {30, 2200}} << Misses{{17, 2}, {30, 1}}
        << QStringList{"17: 3.05 秒", "30: 2.20 秒", "48: 0.98 秒", "47: 0.97 秒", "46: 0.96 秒"}
        << QList<double>{17, 30} << QStringList{"2"};
    QTest::newRow("a tie keeps the lower number first")
        << Times{{5, 1500}, {3, 1500}, {40, 4000}} << Misses{{1, 3}}
        << QStringList{"40: 4.00 秒", "3: 1.50 秒", "5: 1.50 秒", "48: 0.98 秒", "47: 0.97 秒"} << QList<double>{1}
        << QStringList{"3"};
}

void StatisticsReviewTest::oneGamesFindTimes()
{
    QFETCH(Times, slow);
    QFETCH(Misses, misses);
    QFETCH(QStringList, slowest);
    QFETCH(QList<double>, marked);
    QFETCH(QStringList, counts);
    m_rows.rows = {rowOf(1, "2026/12/22", "9:00:00", playOf({})),
                   rowOf(2, "2026/12/23", "10:15:30", playOf(slow, misses))};
    QWidget* window = opened();
    QVERIFY(window);
    showPage("thisGame");
    QVERIFY(text(window, "reviewedGame").contains(QStringLiteral("2026/12/23 10:15:30")));

    auto* plot = part<QCustomPlot>(window, QStringLiteral("findTimes"));
    const auto ms = findMsOf(slow);
    QList<double> expected;
    for (int m : ms)
        expected << m / 1000.0;
    QCOMPARE(barValues(plot), expected);
    QList<double> keys;
    auto* marks = plot->graph(0);
    for (auto it = marks->data()->constBegin(); it != marks->data()->constEnd(); ++it)
        keys << it->key;
    QCOMPARE(keys, marked);
    QStringList written;
    for (int i = 0; i < plot->itemCount(); ++i)
        written << static_cast<QCPItemText*>(plot->item(i))->text();
    QCOMPARE(written, counts);
    QCOMPARE(text(window, "slowest").split(u'\n').mid(1), slowest);

    // Each number on its button, darker the longer it took.
    auto* board = part<BoardView>(window, QStringLiteral("gameBoard"));
    QList<int> byTime(kBoardSize);
    std::iota(byTime.begin(), byTime.end(), 1);
    std::stable_sort(byTime.begin(), byTime.end(), [&](int a, int b) { return ms[a - 1] < ms[b - 1]; });
    int lastGrey = 256;
    for (int n : byTime) {
        auto* cell = board->findChild<QWidget*>(QStringLiteral("button%1").arg(buttonOf(n)));
        QVERIFY(spoken(cell).startsWith(Review::findText(n, ms[n - 1] / 1000.0)));
        const int grey = greyOf(cell);
        QVERIFY2(grey <= lastGrey, qPrintable(QStringLiteral("%1: %2 after %3").arg(n).arg(grey).arg(lastGrey)));
        lastGrey = grey;
    }
    QVERIFY(greyOf(board->findChild<QWidget*>(QStringLiteral("button%1").arg(buttonOf(byTime.first()))))
            > greyOf(board->findChild<QWidget*>(QStringLiteral("button%1").arg(buttonOf(byTime.last())))));
}

void StatisticsReviewTest::gameWithoutPressesSaysSo_data()
{
    QTest::addColumn<bool>("kept");
    QTest::addColumn<int>("presses"); // kept, of the whole game's
    QTest::newRow("none kept") << false << 0;
    QTest::newRow("the game cut short") << true << 30;
    QTest::newRow("a press after the 48th") << true << 49;
}

void StatisticsReviewTest::gameWithoutPressesSaysSo()
{
    QFETCH(bool, kept);
    QFETCH(int, presses);
    std::optional<Play> play;
    if (kept) {
        play = playOf({});
        while (play->presses.size() > presses)
            play->presses.removeLast();
        while (play->presses.size() < presses)
            play->presses.append({0, play->presses.constLast().msSinceDeal + 10, false});
    }
    m_rows.rows = {rowOf(1, "2026/12/23", "11:00:00", play)};
    QWidget* window = opened();
    QVERIFY(window);
    showPage("thisGame");
    QVERIFY(text(window, "reviewedGame").contains(QStringLiteral("2026/12/23 11:00:00")));
    auto* parts = part<QStackedWidget>(window, QStringLiteral("gameParts"));
    QCOMPARE(qobject_cast<QLabel*>(parts->currentWidget())->text(), QStringLiteral("このゲームの押下記録はありません。"));
    showPage("overTheRange");
    auto* range = part<QStackedWidget>(window, QStringLiteral("rangeParts"));
    QCOMPARE(qobject_cast<QLabel*>(range->currentWidget())->text(),
             QStringLiteral("この範囲には押下記録のあるゲームがありません。"));
}

void StatisticsReviewTest::clickOnAPointChoosesItsGame()
{
    m_rows.rows = {rowOf(1, "2026/12/21", "8:00:00", playOf({{1, 5000}})),
                   rowOf(2, "2026/12/22", "8:00:00", playOf({{2, 2000}})),
                   rowOf(3, "2026/12/23", "8:00:00", playOf({{3, 1000}}))};
    QWidget* window = opened();
    QVERIFY(window);
    auto* chart = part<QCustomPlot>(window, QStringLiteral("chart"));
    QCOMPARE(views()->currentWidget(), chart);
    chart->replot();
    QCPGraph* times = nullptr;
    for (int i = 0; i < chart->graphCount(); ++i) {
        if (chart->graph(i)->name() == QStringLiteral("プレイ時間"))
            times = chart->graph(i);
    }
    QVERIFY(times);
    const auto first = times->data()->at(0);
    const QPoint at(qRound(chart->xAxis->coordToPixel(first->key)), qRound(chart->yAxis->coordToPixel(first->value)));
    QTest::mouseClick(chart, Qt::LeftButton, {}, at);
    QCOMPARE(views()->currentWidget(), part<QWidget>(window, QStringLiteral("thisGame")));
    QVERIFY2(text(window, "reviewedGame").contains(QStringLiteral("2026/12/21 8:00:00")),
             qPrintable(text(window, "reviewedGame")));
    QCOMPARE(barValues(part<QCustomPlot>(window, QStringLiteral("findTimes"))).constFirst(), 5.0);
    // A click beside every point chooses none.
    views()->setCurrentWidget(chart);
    QTest::mouseClick(chart, Qt::LeftButton, {}, at + QPoint(0, 40));
    QVERIFY(text(window, "reviewedGame").contains(QStringLiteral("2026/12/21")));
}

void StatisticsReviewTest::newGamePlayedIsShown()
{
    m_rows.rows = {rowOf(1, "2026/12/22", "8:00:00", playOf({{1, 5000}})),
                   rowOf(2, "2026/12/23", "8:00:00", std::nullopt)};
    StatisticsWindow* window = opened();
    QVERIFY(window);
    // The newest game that has its presses, until one is played.
    showPage("thisGame");
    QVERIFY(text(window, "reviewedGame").contains(QStringLiteral("2026/12/22")));
    window->chooseGame(2);
    QVERIFY(text(window, "reviewedGame").contains(QStringLiteral("2026/12/23 8:00:00")));
    m_rows.rows.append(rowOf(3, "2026/12/23", "9:30:00", playOf({{7, 7000}})));
    window->historyChanged();
    QVERIFY(text(window, "reviewedGame").contains(QStringLiteral("2026/12/23 9:30:00")));
    QCOMPARE(barValues(part<QCustomPlot>(window, QStringLiteral("findTimes"))).at(6), 7.0);
}

void StatisticsReviewTest::rangeAndGroupChooseTheMeans_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("range");       // index of the range's choice
    QTest::addColumn<QDate>("to");        // the span's last day
    QTest::addColumn<int>("games");       // with presses in it
    QTest::addColumn<double>("meanOf17"); // on its button

    QTest::newRow("all, every game") << QStringLiteral("すべて") << 0 << QDate() << 4 << 2.0;
    QTest::newRow("all, today") << QStringLiteral("すべて") << 3 << QDate() << 2 << 3.0;
    QTest::newRow("all, a span of days") << QStringLiteral("すべて") << 4 << QDate(2026, 12, 22) << 2 << 1.0;
    QTest::newRow("hint only, every game") << Statistics::groupName(Statistics::Group::HintOnly) << 0 << QDate()
                                           << 1 << 3.0;
}

void StatisticsReviewTest::rangeAndGroupChooseTheMeans()
{
    QFETCH(QString, group);
    QFETCH(int, range);
    QFETCH(QDate, to);
    QFETCH(int, games);
    QFETCH(double, meanOf17);
    m_rows.rows = {rowOf(1, "2026/12/21", "8:00:00", playOf({{17, 1000}})),
                   rowOf(2, "2026/12/22", "8:00:00", playOf({{17, 1000}})),
                   rowOf(3, "2026/12/22", "9:00:00", std::nullopt),
                   rowOf(4, "2026/12/23", "8:00:00", playOf({{17, 3000}}), true),
                   rowOf(5, "2026/12/23", "9:00:00", playOf({{17, 3000}}))};
    QWidget* window = opened();
    QVERIFY(window);
    showPage("overTheRange");
    part<QComboBox>(window, QStringLiteral("group"))->setCurrentText(group);
    part<QComboBox>(window, QStringLiteral("range"))->setCurrentIndex(range);
    if (to.isValid()) {
        part<QDateEdit>(window, QStringLiteral("from"))->setDate(QDate(2026, 12, 21));
        part<QDateEdit>(window, QStringLiteral("to"))->setDate(to);
    }
    QCOMPARE(text(window, "rangeGames"), QStringLiteral("押下記録のある %1 ゲームの平均").arg(games));
    auto* board = part<BoardView>(window, QStringLiteral("rangeBoard"));
    const auto* cell = board->findChild<QWidget*>(QStringLiteral("button%1").arg(buttonOf(17)));
    QVERIFY2(cell->accessibleName().endsWith(QStringLiteral("平均 %1 秒").arg(meanOf17, 0, 'f', 2)),
             qPrintable(cell->accessibleName()));
    auto* curve = part<QCustomPlot>(window, QStringLiteral("meanTimes"))->graph(0);
    QCOMPARE(curve->data()->at(16)->value, meanOf17);
    QVERIFY(!text(window, "sentence").isEmpty());
}

void StatisticsReviewTest::screenReadersReadTheFindTimes()
{
    m_rows.rows = {rowOf(1, "2026/12/23", "8:00:00", playOf({{17, 3050}}, {{17, 2}}))};
    QWidget* window = opened();
    QVERIFY(window);
    showPage("thisGame");
    const QString bars = spoken(part<QCustomPlot>(window, QStringLiteral("findTimes")), QAccessible::Description);
    for (int n = 1; n <= kBoardSize; ++n)
        QVERIFY2(bars.contains(Review::findText(n, findMsOf({{17, 3050}})[static_cast<size_t>(n - 1)] / 1000.0)),
                 qPrintable(bars));
    QVERIFY(bars.contains(QStringLiteral("17 を探す間に 2 回")));
    QVERIFY(spoken(part<QLabel>(window, QStringLiteral("slowest"))).contains(QStringLiteral("17: 3.05 秒")));
    auto* board = part<BoardView>(window, QStringLiteral("gameBoard"));
    QAccessibleInterface* boardRead = QAccessible::queryAccessibleInterface(board);
    QCOMPARE(boardRead->text(QAccessible::Description), QStringLiteral("明るい黄色が速く（0.51 秒）、濃い紫が遅い（3.05 秒）"));
    QStringList cells;
    for (int i = 0; i < boardRead->childCount(); ++i) {
        if (!boardRead->child(i)->state().invisible)
            cells << boardRead->child(i)->text(QAccessible::Name);
    }
    QCOMPARE(cells.size(), kBoardSize);
    QVERIFY2(cells.contains(QStringLiteral("17: 3.05 秒、ミス 2 回")), qPrintable(cells.join(u'|')));
    QVERIFY(cells.contains(QStringLiteral("1: 0.51 秒")));
    showPage("overTheRange");
    auto* range = part<BoardView>(window, QStringLiteral("rangeBoard"));
    QCOMPARE(spoken(range->findChild<QWidget*>(QStringLiteral("rowMean1"))).left(7), QStringLiteral("1行目の平均:"));
    QVERIFY(spoken(part<QCustomPlot>(window, QStringLiteral("meanTimes")), QAccessible::Description)
                .contains(QStringLiteral("17: 3.05 秒")));
}

void StatisticsReviewTest::plotsTakeTheDarkPalette()
{
    m_rows.rows = {rowOf(1, "2026/12/23", "8:00:00", playOf({}))};
    QWidget* window = opened();
    QVERIFY(window);
    // Made as they are first shown, then the palette changed.
    showPage("overTheRange");
    showPage("thisGame");
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Window, QColor(45, 45, 45));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    window->setPalette(dark);
    for (const char* name : {"findTimes", "meanTimes"}) {
        auto* plot = part<QCustomPlot>(window, QString::fromLatin1(name));
        QVERIFY(plot);
        QCOMPARE(plot->xAxis->tickLabelColor(), QColor(230, 230, 230));
        QCOMPARE(plot->xAxis->basePen().color(), QColor(230, 230, 230));
        const QImage shot = plot->toPixmap(plot->width(), plot->height()).toImage();
        QVERIFY(qGray(shot.pixel(2, 2)) < 60);
    }
}


void StatisticsReviewTest::pagesLeaveTheLeastSize_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("this game") << QStringLiteral("thisGame");
    QTest::newRow("over the range") << QStringLiteral("overTheRange");
}

// The review's pages, made and filled as they are shown, scroll: the window
// and the tabs keep the least size they opened with, the chart's.
void StatisticsReviewTest::pagesLeaveTheLeastSize()
{
    QFETCH(QString, page);
    for (int n = 1; n <= 12; ++n)
        m_rows.rows.append(rowOf(n, "2026/12/23", QStringLiteral("8:%1:00").arg(n, 2, 10, QLatin1Char('0')),
                                 playOf({{n, 1000 + 300 * n}}, {{n, n % 3}})));
    QWidget* window = opened();
    QVERIFY(window);
    const QSize least = window->minimumSizeHint();
    const QSize tabsLeast = views()->minimumSizeHint();
    QCOMPARE(window->minimumSize(), least);
    showPage(page.toLatin1().constData());
    QCOMPARE(views()->minimumSizeHint(), tabsLeast);
    QCOMPARE(window->minimumSizeHint(), least);
}

QTEST_MAIN(StatisticsReviewTest)
#include "statistics_review_test.moc"
