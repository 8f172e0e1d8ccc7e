// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "form1.h"
#include "play.h"

#include "benchutil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Playing the real window from a benchmark, through its own handlers.
namespace Drive {

// Runs the window in a folder of its own, so no date.txt elsewhere is read or written.
class Folder {
public:
    Folder()
        : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(m_dir.path());
    }
    ~Folder() { QDir::setCurrent(m_previous); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    QString path(const QString& name = QStringLiteral("date.txt")) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

using ::buttonShowing;
using ::startPlay;

// Shows the window and waits until it is on the screen.
inline void show(QWidget& w)
{
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        Bench::fail(QStringLiteral("the window was never exposed"));
}

// Answers the message boxes the window opens with their default button, as
// soon as their modal loop turns. One object serves a whole run.
class BoxAnswerer {
public:
    BoxAnswerer()
    {
        m_poll.setInterval(0);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            m_poll.stop();
            if (QAbstractButton* target = box->defaultButton())
                target->click();
            ++m_answered;
        });
    }

    // Call before the handler that opens the box.
    void arm() { m_poll.start(); }
    int answered() const { return m_answered; }

private:
    QTimer m_poll;
    int m_answered = 0;
};

} // namespace Drive
