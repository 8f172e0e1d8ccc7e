// SPDX-License-Identifier: GPL-3.0-or-later
// CLEAR, START, NEXT and 設定 are bold under Windows as on Linux: asked for,
// resolved and drawn so. Under Wine the face is IPA P Gothic, which has no
// bold face: the system makes one, and it must show.
#include "fixture.h"

#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

// How much ink an image holds, white being none.
qint64 inkOf(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    qint64 ink = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ink += 255 - line[x];
    }
    return ink;
}

// The text drawn in the font, black on white, at the screen's pixel ratio.
qint64 inkOf(const QFont& font, const QString& text, qreal ratio)
{
    QImage image(QSize(400, 100) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, 400, 100), Qt::AlignCenter, text);
    painter.end();
    return inkOf(image);
}

QString textOf(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(widget))
        return box->title();
    return {};
}

} // namespace

class BoldLabelsTest : public QObject {
    Q_OBJECT

private slots:
    void drawnBold_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("CLEAR") << QStringLiteral("cmdDel") << QStringLiteral("CLEAR");
        QTest::newRow("START") << QStringLiteral("cmd_start") << QStringLiteral("START");
        QTest::newRow("NEXT") << QStringLiteral("lbl_next") << QStringLiteral("NEXT");
        QTest::newRow("設定") << QStringLiteral("Frame1") << QStringLiteral("設定");
    }

    void drawnBold()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        WindowFolder folder;
        Form1 w;
        w.show();
        QVERIFY(WindowWait::exposed(&w));
        QWidget* control = w.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(textOf(control), text);
        const QFont bold = control->font();
        QVERIFY(QFontInfo(bold).bold());
        QFont regular = bold;
        regular.setWeight(QFont::Normal);
        // The face drawn bold: clearly more ink than the same face regular
        // (a fifth more and beyond; Linux's FreeType makes 1.5 times at this
        // size, 1.3 at twice the scale).
        const qint64 boldInk = inkOf(bold, text, control->devicePixelRatioF());
        const qint64 regularInk = inkOf(regular, text, control->devicePixelRatioF());
        qInfo("%s: %lld of ink bold, %lld regular", qPrintable(text), boldInk, regularInk);
        QVERIFY2(boldInk * 10 > regularInk * 12, qPrintable(QStringLiteral("%1 against %2").arg(boldInk).arg(regularInk)));
        // And so in the window itself.
        const qint64 shownBold = inkOf(control->grab().toImage());
        control->setFont(regular);
        const qint64 shownRegular = inkOf(control->grab().toImage());
        control->setFont(bold);
        QVERIFY2(shownBold - shownRegular > (boldInk - regularInk) / 2,
                 qPrintable(QStringLiteral("%1 against %2").arg(shownBold).arg(shownRegular)));
    }
};

QTEST_MAIN(BoldLabelsTest)
#include "bold_labels_test.moc"
