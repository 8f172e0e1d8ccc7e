// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as date.txt: the reader must not crash or hang, must read the
// same in UTF-8 as the table loads it, and whatever it reads must survive a
// save. Writing the records and reading them again gives the same records,
// with no line lost, and writing those gives the same bytes.
#include "cp932.h"
#include "historyfile.h"

#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>

namespace {

QList<HistoryRecord> decodeAll(QByteArrayView bytes, HistoryFile::DecodeReport& report)
{
    QList<HistoryRecord> records;
    report = HistoryFile::decode(bytes, [&](const HistoryRecord& r) { records.append(r); });
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes = fuzzBytes(data, size);

    HistoryFile::DecodeReport first;
    const QList<HistoryRecord> read = decodeAll(bytes, first);
    check(first.records == read.size());
    check(first.unreadableLines >= 0 && qsizetype(first.unreadableLines) <= bytes.size());

    // The table's reader, in UTF-8, reads the same.
    QList<HistoryRecord> utf8;
    const HistoryFile::DecodeReport inUtf8 =
        HistoryFile::decodeUtf8(bytes, [&](const HistoryFile::Utf8Record& r) { utf8.append(r.record()); });
    check(utf8 == read);
    check(inUtf8.records == first.records && inUtf8.unreadableLines == first.unreadableLines
          && inUtf8.byteOrderMark == first.byteOrderMark && inUtf8.readsAsUtf8 == first.readsAsUtf8);

    // No item longer than the bound reaches the records, so none is written.
    for (const HistoryRecord& r : read)
        check(HistoryFile::encodeLine(r).size() <= 7 * (HistoryFile::kMaxItemBytes + 3) + 1);

    // A byte-order mark before the bytes changes nothing of what is read.
    static const char bom[] = "\xef\xbb\xbf";
    if (!bytes.startsWith(QByteArrayView(bom, 3))) {
        HistoryFile::DecodeReport marked;
        QByteArray withMark(bom, 3);
        withMark.append(bytes);
        check(decodeAll(withMark, marked) == read);
        check(marked.records == first.records && marked.unreadableLines == first.unreadableLines);
        check(marked.byteOrderMark);
    }

    const QByteArray written = HistoryFile::encode(read);
    HistoryFile::DecodeReport second;
    const QList<HistoryRecord> again = decodeAll(written, second);
    check(second.unreadableLines == 0);
    check(again == read);
    check(HistoryFile::encode(again) == written);

    // The lenient conversion takes any bytes.
    check(fromCp932(bytes).size() <= bytes.size());
    return 0;
}
