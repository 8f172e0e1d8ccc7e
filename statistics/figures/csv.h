// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "statistics.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <span>

// The games of a chart as CSV for a spreadsheet: UTF-8 with a byte order
// mark (without one, spreadsheet programs read the Japanese header as the
// local code page), CR LF line ends and RFC 4180 quoting.
namespace Statistics {

// A field, quoted when it holds a comma, a quote or a line end.
QString csvField(const QString& text);

// The header and a row a game of `games` from index `first` on, numbered
// from first + 1. `timesOfDay` holds each game's time of day as the table
// shows it ("7:45:30"), or is empty. The running averages of 5 and 12 run
// over all of `games`, so a range that starts late has them from its first
// row; before the 5th or 12th game they are empty.
QByteArray csvText(std::span<const Game> games, const QStringList& timesOfDay, int first = 0);

} // namespace Statistics
