// SPDX-License-Identifier: GPL-3.0-or-later
// Plays the window's part on a history in a process of its own, so that it
// can run as another user or be killed mid-save: loads the file, then runs
// each command in turn and prints what happened, one line each.
//   add     a game more, saved as after an all clear
//   again   the last game made again a second later (as the window does once
//           its all-clear box is closed), saved as after an all clear
//   drop    the oldest record less, saved as after an all clear
//   close   saved as at the close
//   empty   the history emptied
//   adds    "add" over and over until killed
#include "historyfile.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

void say(const QByteArray& line)
{
    std::puts(line.constData());
    std::fflush(stdout);
}

HistoryRecord game(int n)
{
    return {QStringLiteral("2026/12/25"), QStringLiteral("3:%1:00").arg(n % 60, 2, 10, QLatin1Char('0')),
            static_cast<qint16>(n % 50), QStringLiteral("0:35:07"), QStringLiteral("0.73秒"), QString(), QString()};
}

void tell(const HistoryFile::SaveReport& report)
{
    if (!report.otherKept.isEmpty())
        say("kept " + QFile::encodeName(report.otherKept));
    if (report.failure)
        say("failed " + QByteArray::number(int(report.failure.problem)));
    else
        say(report.deferred ? "deferred" : "saved");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    HistoryFile::Saver saver(QString::fromLocal8Bit(argv[1]));
    QList<HistoryRecord> records;
    const HistoryFile::ReadReport loaded = saver.read([&](const HistoryRecord& r) { records.append(r); });
    say("loaded " + QByteArray::number(records.size()) + ' ' + QByteArray::number(int(loaded.failure.problem)));
    const auto save = [&](HistoryFile::Moment moment) {
        qsizetype i = 0;
        return saver.write(
            [&](HistoryRecord& r) {
                if (i == records.size())
                    return false;
                r = records[i++];
                return true;
            },
            moment);
    };
    for (int a = 2; a < argc; ++a) {
        const QByteArray command = argv[a];
        if (command == "add") {
            records.append(game(int(records.size())));
            tell(save(HistoryFile::Moment::AfterGame));
        } else if (command == "again") {
            if (!records.isEmpty())
                records.last().timeText = QStringLiteral("4:00:00");
            tell(save(HistoryFile::Moment::AfterGame));
        } else if (command == "drop") {
            if (!records.isEmpty())
                records.removeFirst();
            tell(save(HistoryFile::Moment::AfterGame));
        } else if (command == "close") {
            tell(save(HistoryFile::Moment::AtClose));
        } else if (command == "empty") {
            records.clear();
            tell(saver.empty());
        } else if (command == "adds") {
            for (;;) {
                records.append(game(int(records.size())));
                tell(save(HistoryFile::Moment::AfterGame));
            }
        } else {
            return 2;
        }
    }
    return 0;
}
