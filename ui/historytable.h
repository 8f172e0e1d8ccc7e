// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "historyaside.h"
#include "historyfile.h"
#include "historyrecord.h"
#include "pressesfile.h"

#include "gameplay.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class FlexGrid;

// The history table's operations on the window's grid and on the history
// file, and their state: the window's Grid_Open, Grid_Add_Item, OverSave and
// CLEAR are each a call here. Texts a failure gives are for the player; the
// window decides when to show them.
class HistoryTable : public QObject {
    Q_OBJECT
public:
    HistoryTable(FlexGrid* grid, QString path, QObject* parent = nullptr);

    // Lays out the header and loads the file into the table. Returns what to
    // tell the player: why the file must never be replaced, or what the load
    // left out of the table; empty when all went well.
    QString open();

    // Appends `record` as the last row; a full history first drops its
    // oldest record into the overflow file (see notice()) and numbers the
    // rest again from 1. The game's presses, when given, are kept with the
    // row and go to date.presses with it.
    void append(const HistoryRecord& record, const Play* play = nullptr);

    struct SaveResult {
        bool saved = false;
        QString problem; // what to tell the player; empty when nothing is worth a word
    };
    // Writes every record row to the file; a file that must never be
    // replaced is left alone. After a game a save may wait for the close
    // (see HistoryFile::Saver).
    SaveResult save(HistoryFile::Moment moment = HistoryFile::Moment::AtClose);
    // Writes the file as it will be once `pending` is appended; the table
    // stays as it is.
    SaveResult saveWith(const HistoryRecord& pending, const Play* play = nullptr);

    // Empties the file (the table stays as it is); a file the load refused
    // unread is moved aside first (see notice()). Returns what to tell the
    // player when it could not be emptied, else empty.
    QString emptyFile();

    // What the table holds, for those who read it: records are numbered from
    // 1 in file order, and changed() follows every load, append or removal.
    int recordCount() const;
    HistoryRecord recordAt(int number) const;
    // The presses kept with record `number`, or nothing.
    std::optional<Play> playAt(int number) const;

    // During the load the number of the record being loaded; after the
    // append the number of the new record.
    qint16 rowNumber() const { return m_rowNumber; }

    // The table holds a record the file lacks.
    bool unsaved() const { return m_unsaved; }

signals:
    void changed();
    // Something the player should know although nothing failed: another
    // file found in place of the history was kept under another name, the
    // oldest records of a full history went to the overflow file, an unread
    // file was moved aside (these two once the handler at work has returned).
    void notice(const QString& text);

private:
    SaveResult write(const HistoryRecord* pending, const Play* play, HistoryFile::Moment moment);
    void tellKept(const HistoryFile::SaveReport& report);
    // Keeps the top `rows` rows in the overflow file, those not kept yet.
    void overflow(int rows);

    FlexGrid* m_grid;
    QString m_path;
    HistoryFile::Saver m_saver; // knows the file it read or last wrote
    qint16 m_rowNumber = 0;
    bool m_mustNotReplace = false; // the file could not be read or kept
    HistoryFile::ReadReport m_loadReport;
    bool m_unsaved = false;
    // The grid's content revision when it held exactly what the last save
    // left in the file.
    std::optional<quint64> m_savedRevision;
    HistoryFile::Overflow m_overflow;
    int m_overflowed = 0;     // top rows already in the overflow file
    QString m_overflowNotice; // where they went, for the player
    // date.presses: each record row's presses, saved after date.txt.
    void savePresses(int first, const QByteArray& pending, HistoryFile::Moment moment);
    void clearPresses();

    PressesStore m_presses; // one entry per record row
    bool m_pressesFailureTold = false; // since the last save that went well
};
