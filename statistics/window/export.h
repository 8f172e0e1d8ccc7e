// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "statistics.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

class HistoryRows;
class QFileDialog;
class QFont;
class QWidget;

// Saving the statistics window's chart as a PNG and its games as CSV.
namespace Export {

// What the chart shows, for a file of it.
struct Chart {
    const HistoryRows* rows = nullptr;
    std::vector<Statistics::Game> games; // the group's, in order
    int first = 0;                       // the index of the first game in the range
    int end = -1;                        // one past its last, or -1 for the group's last
    QString group, range;
    QDate today;
};

// The CSV text of the range's games, their time of day read from the table.
QByteArray csvOf(const Chart& chart);

// The header line of the PNG: group, range, best, current averages, date.
QString headerText(const Chart& chart);
// The chart's picture under a line of text, in `font`.
QImage withHeader(const QImage& chart, const QString& header, const QFont& font);
QByteArray pngOf(const QImage& image);

// The path with `suffix` (".csv") added unless it already ends so.
QString withSuffix(const QString& path, const QString& suffix);

// Writes `data` through a QSaveFile: the file at `path` is replaced only once
// everything is written, and stays as it was when anything fails. On a
// failure `error` says why.
bool saveFile(const QString& path, const QByteArray& data, QString* error);
// The message of a failed save: the path and the reason.
QString failureText(const QString& path, const QString& reason);

// Qt's own Japanese texts for its dialogs and buttons, loaded once.
void loadQtTranslations();
// A save dialog in the current folder (the history's), with Qt's own
// dialog everywhere so that it speaks Japanese; not yet shown.
QFileDialog* makeSaveDialog(QWidget* parent, const QString& title, const QString& fileName,
                            const QString& filter, const QString& suffix);

// Ask for a file and save what `data` makes into it, saying so when it fails.
void saveCsvAs(QWidget* parent, const Chart& chart);
void saveImageAs(QWidget* parent, const Chart& chart, const QImage& image, const QFont& font);
// Saves into `path` (the suffix added), returning the message of a failure
// or nothing.
QString saveCsv(const QString& path, const Chart& chart);
QString saveImage(const QString& path, const Chart& chart, const QImage& image, const QFont& font);

} // namespace Export
