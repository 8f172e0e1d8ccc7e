// SPDX-License-Identifier: GPL-3.0-or-later
#include "displaycheck.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// A message of Qt's, kept to be passed on. The context's strings are Qt's
// own literals, which outlive it.
struct Held {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};

QtMessageHandler previous = nullptr;
bool checking = false;
QList<Held>* held = nullptr;
std::mutex heldLock; // Qt's threads may log while the application starts

QString valueOf(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QStringLiteral("未設定") : value;
}

// Qt ends the program with a fatal message when no platform plugin can be
// started, which is what a missing or unreachable display comes to.
void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        const std::lock_guard<std::mutex> guard(heldLock);
        if (held)
            held->append({type, context.file, context.line, context.function, context.category, text});
        else // came in just as the check ended
            std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, text).toLocal8Bit().constData());
        return;
    }
    const QString line = QStringLiteral("quimbel: ディスプレイに接続できないため、ウィンドウを開けません"
                                        "（DISPLAY: %1、WAYLAND_DISPLAY: %2）\n")
                             .arg(valueOf("DISPLAY"), valueOf("WAYLAND_DISPLAY"));
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

DisplayCheck::DisplayCheck()
{
    held = new QList<Held>;
    previous = qInstallMessageHandler(handler);
    checking = true;
}

DisplayCheck::~DisplayCheck()
{
    done();
}

void DisplayCheck::done()
{
    if (!checking)
        return;
    checking = false;
    qInstallMessageHandler(previous);
    const std::lock_guard<std::mutex> guard(heldLock);
    for (const Held& message : *held)
        qt_message_output(message.type,
                          QMessageLogContext(message.file, message.line, message.function, message.category),
                          message.text);
    delete held;
    held = nullptr;
}
