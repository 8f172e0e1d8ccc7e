// SPDX-License-Identifier: GPL-3.0-or-later
// Saves one of two large histories over and over, alternating, until killed.
#include "histories.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int records = QByteArray(argv[2]).toInt();
    const QList<HistoryRecord> versions[2] = {history(records, 0), history(records, 1)};
    std::puts("ready");
    std::fflush(stdout);
    for (int round = 0;; ++round) {
        if (!HistoryFile::write(path, versions[round % 2]).saved())
            return 1;
        std::puts("saved");
        std::fflush(stdout);
    }
}
