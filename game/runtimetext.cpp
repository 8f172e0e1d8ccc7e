// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtimetext.h"

#include <cmath>
#include <limits>

namespace RuntimeText {

std::optional<double> toNumber(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Only plain decimals: no hex, no exponents, no "inf" or "nan".
    for (const QChar c : trimmed) {
        if (!(c.isDigit() && c.unicode() < 128) && c != u'-' && c != u'+' && c != u'.')
            return std::nullopt;
    }
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint16> toInt16(QStringView text)
{
    if (text.isEmpty() || text.size() > 7)
        return std::nullopt;
    qsizetype i = text.front() == u'-' ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    long value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    if (text.front() == u'-')
        value = -value;
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(value);
}

QString fromNumber(long long value)
{
    return QString::number(value);
}

QString dateText(const QDate& date)
{
    return QStringLiteral("%1/%2/%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month())
        .arg(date.day());
}

QString timeText(const QTime& time)
{
    return QStringLiteral("%1:%2:%3")
        .arg(time.hour())
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'));
}

QString fixed2(double value)
{
    // Work in whole hundredths so that exact halves go up, where printf's
    // "%.2f" would round them to even. A tiny relative slack keeps values such
    // as 1.005, which are stored just below the half, rounding up as written.
    const double scaled = std::fabs(value) * 100.0;
    const double slack = scaled * std::numeric_limits<double>::epsilon() * 4;
    const auto hundredths = static_cast<long long>(std::floor(scaled + 0.5 + slack));
    const bool negative = value < 0 && hundredths != 0;
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(hundredths / 100)
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

} // namespace RuntimeText
