// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "form1.h"
#include "play.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Runs each window in a fresh folder of its own, where date.txt lives.
class WindowFolder {
public:
    WindowFolder()
        : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(m_dir.path());
    }
    ~WindowFolder() { QDir::setCurrent(m_previous); }

    QString path(const QString& name = QStringLiteral("date.txt")) const { return m_dir.filePath(name); }

    void write(const QByteArray& bytes, const QString& name = QStringLiteral("date.txt")) const
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray read(const QString& name = QStringLiteral("date.txt")) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool exists(const QString& name = QStringLiteral("date.txt")) const { return QFile::exists(path(name)); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

struct SeenBox {
    QString title;
    QString text;
    QStringList buttons;
    bool hasIcon = true;
    QString defaultButton;
};

// A wrong press during play with the sound ticked, on a shown window. Checks
// that no event ran while the press was handled (no clock tick, the clock's
// text unchanged) and that one miss was counted; returns how long the press
// took, in milliseconds.
inline qint64 missWithSound(Form1& w)
{
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return -1;
    startPlay(w);
    drive(w).chk2_sound()->setChecked(true);
    if (!QTest::qWaitFor([&w] { return !drive(w).lbl_s()->text().isEmpty(); }))
        return -1;
    QSignalSpy ticks(drive(w).Timer1(), &QTimer::timeout);
    QTest::qWait(50);
    const qsizetype ticksBefore = ticks.count();
    const QString clockBefore = drive(w).lbl_s()->text();
    QElapsedTimer timer;
    timer.start();
    drive(w).Command1_Click(buttonShowing(w, 30));
    const qint64 took = timer.elapsed();
    [&] {
        QCOMPARE(ticks.count(), ticksBefore);
        QCOMPARE(drive(w).lbl_s()->text(), clockBefore);
        QCOMPARE(int(drive(w).game().missCount), 1);
    }();
    return took;
}

// Answers the next modal message box by clicking the button whose text is
// `answer` (the default button when empty), noting what the box showed.
// `onOpen` runs while the box is open, before it is answered.
inline void answerNextBox(SeenBox* seen, const QString& answer = {}, std::function<void()> onOpen = {})
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        if (seen) {
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->hasIcon = box->icon() != QMessageBox::NoIcon || !box->iconPixmap().isNull();
            for (QAbstractButton* b : box->buttons()) {
                seen->buttons << b->text();
                if (!b->icon().isNull())
                    seen->hasIcon = true;
            }
            if (box->defaultButton())
                seen->defaultButton = box->defaultButton()->text();
        }
        if (onOpen)
            onOpen();
        QAbstractButton* target = box->defaultButton();
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == answer)
                target = b;
        }
        if (target)
            target->click();
    });
    poll->start();
}
