// SPDX-License-Identifier: GPL-3.0-or-later
// The module's file on Linux: an ELF shared object. Its end, by its own
// headers, is the furthest of the section header table, the program header
// table and every segment's bytes in the file.
#include "modulefile.h"
#include "modulefields.h"

#include <QFile>

#include <algorithm>

namespace {

constexpr quint64 beyondAnyFile = quint64{1} << 62;

} // namespace

ModuleFile::Check ModuleFile::check(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {Check::Unreadable};
    const QByteArray ident = file.read(16);
    if (ident.size() < 16 || !ident.startsWith("\x7f" "ELF") || (ident[4] != 1 && ident[4] != 2)
        || (ident[5] != 1 && ident[5] != 2))
        return {Check::NotModule};
    const bool wide = ident[4] == 2;
    ModuleFields f(file, ident[5] == 2);
    const int word = wide ? 8 : 4;
    const quint64 phoff = f.at(wide ? 32 : 28, word);
    const quint64 shoff = f.at(wide ? 40 : 32, word);
    const quint64 phentsize = f.at(wide ? 54 : 42, 2);
    const quint64 phnum = f.at(wide ? 56 : 44, 2);
    const quint64 shentsize = f.at(wide ? 58 : 46, 2);
    const quint64 shnum = f.at(wide ? 60 : 48, 2);
    if (!f.ok() || f.at(16, 2) != 3) // ET_DYN
        return {Check::NotModule};
    const auto size = static_cast<quint64>(file.size());
    // Where a part of `bytes` at `offset` ends; no sum of a hostile file's
    // fields wraps around.
    const auto reach = [](quint64 offset, quint64 bytes) {
        return std::min(offset, beyondAnyFile) + std::min(bytes, beyondAnyFile);
    };
    quint64 end = std::max(reach(phoff, phnum * phentsize), reach(shoff, shnum * shentsize));
    // The segments, as far as the program header table is in the file.
    for (quint64 i = 0; i < phnum && reach(phoff, (i + 1) * phentsize) <= size; ++i) {
        const auto entry = static_cast<qint64>(phoff + i * phentsize);
        const quint64 offset = f.at(entry + (wide ? 8 : 4), word);
        const quint64 bytes = f.at(entry + (wide ? 32 : 16), word);
        end = std::max(end, reach(offset, bytes));
    }
    if (!f.ok())
        return {Check::Unreadable};
    if (end > size)
        return {Check::CutShort, static_cast<qint64>(end), static_cast<qint64>(size)};
    return {};
}

bool ModuleFile::bind(const QString&)
{
    return true;
}

void ModuleFile::unbind(const QString&)
{
}
