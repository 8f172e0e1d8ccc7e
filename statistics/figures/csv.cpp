// SPDX-License-Identifier: GPL-3.0-or-later
#include "csv.h"

#include "averages.h"

#include <QDateTime>

#include <algorithm>
#include <vector>

namespace Statistics {

namespace {

const QString kMark = QStringLiteral("○");

// Hundredths as seconds with two decimals.
QString secondsText(qint64 hundredths)
{
    return QStringLiteral("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

QString isoDateTime(const QDate& date, const QString& timeOfDay)
{
    if (!date.isValid())
        return {};
    const QTime time = QTime::fromString(timeOfDay.trimmed(), QStringLiteral("H:mm:ss"));
    if (!time.isValid())
        return date.toString(Qt::ISODate);
    return QDateTime(date, time).toString(Qt::ISODate);
}

} // namespace

QString csvField(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QByteArray csvText(std::span<const Game> games, const QStringList& timesOfDay, int first)
{
    static const QStringList kHeader{QStringLiteral("回"),          QStringLiteral("日時"),
                                     QStringLiteral("ミス"),        QStringLiteral("プレイ時間"),
                                     QStringLiteral("プレイ時間（秒）"), QStringLiteral("1正解当り（秒）"),
                                     QStringLiteral("ヒント"),      QStringLiteral("数字消し"),
                                     QStringLiteral("5回平均（秒）"),  QStringLiteral("12回平均（秒）")};
    QString text;
    auto addLine = [&text](const QStringList& fields) {
        QStringList quoted;
        for (const QString& f : fields)
            quoted << csvField(f);
        text += quoted.join(u',') + QStringLiteral("\r\n");
    };
    addLine(kHeader);

    std::vector<qint32> times;
    times.reserve(games.size());
    for (const Game& g : games)
        times.push_back(g.time);
    auto runningAverage = [&times](size_t index, int count) {
        if (index + 1 < static_cast<size_t>(count))
            return QString();
        const std::span<const qint32> last(times.data() + index + 1 - count, static_cast<size_t>(count));
        return secondsText(trimmedAverage(last));
    };

    for (size_t i = static_cast<size_t>(std::max(first, 0)); i < games.size(); ++i) {
        const Game& g = games[i];
        const QString timeOfDay = i < static_cast<size_t>(timesOfDay.size()) ? timesOfDay[static_cast<qsizetype>(i)]
                                                                            : QString();
        addLine({QString::number(i + 1), isoDateTime(g.date, timeOfDay), QString::number(g.misses),
                 playTimeText(g.time), secondsText(g.time), g.perCorrect ? secondsText(*g.perCorrect) : QString(),
                 g.hint ? kMark : QString(), g.erase ? kMark : QString(), runningAverage(i, 5),
                 runningAverage(i, 12)});
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace Statistics
