// SPDX-License-Identifier: GPL-3.0-or-later
// Saves date.presses over and over until killed, printing "saved" after each:
//   alternate N   two date.presses of N games that differ in every entry
//   games         loads the file's games as the history's records, then adds
//                 a game, saved before its box and again after it
#include "histories.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void say(const char* line)
{
    std::puts(line);
    std::fflush(stdout);
}

int alternate(const QString& path, int games)
{
    const QByteArray versions[2] = {pressesOf(history(games, 0)), pressesOf(history(games, 1))};
    HistoryFile::Saver saver(path, PressesFile::kMaxFileBytes);
    say("ready");
    for (int round = 0;; ++round) {
        if (!saver.writeBytes(versions[round % 2], HistoryFile::Moment::AfterGame).saved())
            return 1;
        say("saved");
    }
}

int games(const QString& path)
{
    QList<HistoryRecord> records;
    HistoryFile::Saver reader(path, PressesFile::kMaxFileBytes);
    decodePresses(reader.readBytes().bytes, [&](GamePresses&& game) {
        records.append({game.dateText, game.timeText, game.misses, game.playTime, {}, {}, {}});
    });
    PressesStore store(path);
    store.load(records);
    say("ready");
    for (int n = int(records.size());; ++n) {
        HistoryRecord game{QStringLiteral("2027/1/%1").arg(1 + n % 28),
                           QStringLiteral("15:%1:00").arg(n % 60, 2, 10, QLatin1Char('0')), qint16(n % 50),
                           QStringLiteral("0:35:07"), QStringLiteral("0.73秒"), {}, {}};
        if (!store.save(0, PressesFile::entryOf(game, playOf(n)), HistoryFile::Moment::AfterGame).saved())
            return 1;
        say("saved");
        game.timeText = QStringLiteral("16:00:00"); // taken again after the box
        store.append(PressesFile::entryOf(game, playOf(n)));
        if (!store.save(0, {}, HistoryFile::Moment::AfterGame).saved())
            return 1;
        say("saved");
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QByteArray command = argv[2];
    if (command == "alternate" && argc == 4)
        return alternate(path, QByteArray(argv[3]).toInt());
    if (command == "games")
        return games(path);
    return 2;
}
