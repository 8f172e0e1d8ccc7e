// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QtGlobal>

// Reads the fixed-size fields of a library's headers, little- or
// big-endian; a field beyond the file's end reads as 0 and leaves ok() false.
class ModuleFields {
public:
    explicit ModuleFields(QFile& file, bool bigEndian = false)
        : m_file(file)
        , m_big(bigEndian)
    {
    }
    bool ok() const { return m_ok; }
    quint64 at(qint64 offset, int bytes)
    {
        uchar b[8] = {};
        if (bytes < 1 || bytes > 8 || offset < 0 || !m_file.seek(offset)
            || m_file.read(reinterpret_cast<char*>(b), bytes) != bytes) {
            m_ok = false;
            return 0;
        }
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= quint64(b[m_big ? i : bytes - 1 - i]) << (8 * (bytes - 1 - i));
        return value;
    }

private:
    QFile& m_file;
    bool m_big;
    bool m_ok = true;
};
