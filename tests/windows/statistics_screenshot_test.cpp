// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics window as it is on the screen under Windows: its pixels, as
// the screen gives them back, show every Japanese text in a Japanese face,
// never as boxes. A text whose glyphs were missing would look the same as
// the text with every Japanese character replaced by one that no face has.
// The window's picture is saved beside the test as statistics-windows.png,
// for a look.
#include "form1.h"
#include "windowwait.h"

#include <qcustomplot.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QPixmap>
#include <QRawFont>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// A bound for waits on a busy machine; each wait ends with its event.
constexpr int kWait = 60000;

// A Japanese text of the window, what shows it, and how to change it.
struct Piece {
    QString name;
    QWidget* widget;
    QString text;
    QFont font;
    std::function<void(const QString&)> setText;
};

bool isJapanese(QChar c)
{
    return c.unicode() >= 0x3000;
}

// The text with its Japanese characters replaced by one that no face has.
QString boxed(QString text)
{
    for (QChar& c : text) {
        if (isJapanese(c))
            c = QChar(0xE000);
    }
    return text;
}

// Faces the game asks for on Windows, and those Wine finds on Linux.
bool isJapaneseFace(const QString& family)
{
    for (const char* face : {"MS PGothic", "ＭＳ Ｐゴシック", "Yu Gothic", "Meiryo", "MS UI Gothic", "IPA"}) {
        if (family.contains(QString::fromUtf8(face)))
            return true;
    }
    return false;
}

QImage picture(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class StatisticsScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void japaneseTextsOnTheScreen();
};

void StatisticsScreenshotTest::japaneseTextsOnTheScreen()
{
    QTemporaryDir folder;
    QVERIFY(QFile::copy(QStringLiteral(QUIMBEL_TEST_DATA "/history/three-records.txt"), folder.filePath("date.txt")));
    QDir::setCurrent(folder.path());
    auto game = std::make_unique<Form1>();
    game->show();
    QVERIFY(WindowWait::active(game.get()));

    // Opened with its shortcut, as a player does.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier);
    QWidget* window = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&window] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->isVisible() && top->windowTitle() == QStringLiteral("成績 - Quimbel"))
                    window = top;
            }
            return window != nullptr;
        },
        kWait));
    QVERIFY(WindowWait::exposed(window));

    QList<Piece> pieces;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->isVisible())
            pieces.append({label->objectName(), label, label->text(), label->font(),
                           [label](const QString& text) { label->setText(text); }});
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->isVisible())
            pieces.append({button->objectName(), button, button->text(), button->font(),
                           [button](const QString& text) { button->setText(text); }});
    }
    auto* plot = window->findChild<QCustomPlot*>();
    QVERIFY(plot);
    for (QCPAxis* axis : {plot->xAxis, plot->yAxis, plot->yAxis2}) {
        pieces.append({QStringLiteral("axis"), plot, axis->label(), axis->labelFont(), [plot, axis](const QString& text) {
                           axis->setLabel(text);
                           plot->replot(QCustomPlot::rpImmediateRefresh);
                       }});
    }
    for (int i = 0; i < plot->legend->itemCount(); ++i) {
        if (auto* item = qobject_cast<QCPPlottableLegendItem*>(plot->legend->item(i))) {
            QCPAbstractPlottable* plottable = item->plottable();
            pieces.append({QStringLiteral("legend"), plot, plottable->name(), plot->legend->font(),
                           [plot, plottable](const QString& text) {
                               plottable->setName(text);
                               plot->replot(QCustomPlot::rpImmediateRefresh);
                           }});
        }
    }
    pieces.removeIf([](const Piece& piece) { return std::none_of(piece.text.begin(), piece.text.end(), isJapanese); });
    QVERIFY(pieces.size() >= 5);

    // The screen shows what the window drew, once it has drawn it.
    QImage shot;
    const auto onScreen = [&shot, window](const Piece& piece) {
        const QRect rect(piece.widget->mapTo(window, QPoint(0, 0)), piece.widget->size());
        return shot.copy(rect);
    };
    const bool drawn = QTest::qWaitFor(
        [&] {
            shot = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
            return std::all_of(pieces.begin(), pieces.end(),
                               [&](const Piece& piece) { return onScreen(piece) == picture(piece.widget); });
        },
        kWait);
    QVERIFY(shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("statistics-windows.png"))));
    QVERIFY2(drawn, "the screen does not show what the window drew");

    for (const Piece& piece : pieces) {
        const QString what = QStringLiteral("%1 \"%2\"").arg(piece.name, piece.text);
        const QRawFont raw = QRawFont::fromFont(piece.font, QFontDatabase::Japanese);
        QVERIFY2(isJapaneseFace(raw.familyName()), qUtf8Printable(what + QStringLiteral(" in ") + raw.familyName()));
        const QImage real = onScreen(piece);
        piece.setText(boxed(piece.text));
        const QImage boxes = picture(piece.widget);
        piece.setText(piece.text);
        QVERIFY2(real != boxes, qUtf8Printable(what + QStringLiteral(" is drawn as boxes")));
    }
}

QTEST_MAIN(StatisticsScreenshotTest)
#include "statistics_screenshot_test.moc"
