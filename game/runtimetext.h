// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <QTime>

#include <optional>

// The few text conversions the game and its history rely on, in one place:
// decimal text to and from numbers, the date and time of day as the history
// writes them, and the fixed two-decimal format.
namespace RuntimeText {

// Decimal text ("17", "-3", "2.5", surrounded by spaces or not) as a number;
// nothing when the text is not a decimal number.
std::optional<double> toNumber(QStringView text);

// Strict decimal integer: optional minus sign, digits only, within qint16.
std::optional<qint16> toInt16(QStringView text);

// Whole number as decimal text: digits, a minus sign only when negative.
QString fromNumber(long long value);

// "yyyy/m/d": four-digit year, month and day without leading zeros.
QString dateText(const QDate& date);

// "H:mm:ss": hours without a leading zero, minutes and seconds with two digits.
QString timeText(const QTime& time);

// "##0.00": at least one digit before the point, exactly two after it,
// halves rounded away from zero (0.625 gives "0.63").
QString fixed2(double value);

} // namespace RuntimeText
