// SPDX-License-Identifier: GPL-3.0-or-later
#include "samplehistory.h"

#include "historyfile.h"
#include "recordtext.h"
#include "runtimetext.h"

#include <QDate>
#include <QFile>
#include <QTime>

#include <random>

QList<HistoryRecord> sampleHistory(int count, quint32 seed)
{
    std::mt19937 rng(seed);
    auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };

    QList<HistoryRecord> records;
    records.reserve(count);
    QDate date(2019, 3, 1);
    QTime time(9, 0, 0);
    for (int i = 0; i < count; ++i) {
        // A few games in a sitting, then the next day.
        time = time.addSecs(pick(40, 600));
        if (time.hour() >= 23 || pick(0, 6) == 0) {
            date = date.addDays(1);
            time = QTime(pick(7, 21), pick(0, 59), pick(0, 59));
        }
        const int minutes = pick(0, 3) == 0 ? 1 : 0;
        const int seconds = minutes ? pick(0, 59) : pick(24, 59);
        const int hundredths = pick(0, 99);

        HistoryRecord r;
        r.dateText = RuntimeText::dateText(date);
        r.timeText = RuntimeText::timeText(time);
        r.misses = static_cast<qint16>(pick(0, 3) == 0 ? pick(1, 12) : 0);
        r.playTime = QStringLiteral("%1:%2:%3")
                         .arg(minutes)
                         .arg(seconds, 2, 10, QLatin1Char('0'))
                         .arg(hundredths, 2, 10, QLatin1Char('0'));
        r.perCorrect = perCorrectText(minutes, seconds);
        r.hintMark = hintMark(pick(0, 4) == 0 ? 1 : 0);
        r.eraseMark = eraseMark(pick(0, 2) == 0 ? 1 : 0);
        records.append(r);
    }
    return records;
}

bool writeSampleHistory(const QString& path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = HistoryFile::encode(sampleHistory(count));
    return file.write(bytes) == bytes.size();
}
