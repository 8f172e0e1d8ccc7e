// SPDX-License-Identifier: GPL-3.0-or-later
// The module's file on Windows: a PE DLL. Its end, by its own headers, is
// the furthest of its sections' raw data and the COFF symbol table with its
// strings. It is loaded with LOAD_LIBRARY_SEARCH_* flags, so that neither
// it nor its libraries (QCustomPlot, Qt PrintSupport) come from the current
// folder or PATH; QLibrary then takes the module already loaded.
#include "modulefile.h"
#include "modulefields.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <windows.h>

namespace {

std::wstring nativePath(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(path).absolutePath())).toStdWString();
}

} // namespace

ModuleFile::Check ModuleFile::check(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {Check::Unreadable};
    if (file.read(2) != "MZ")
        return {Check::NotModule};
    ModuleFields f(file);
    const auto pe = static_cast<qint64>(f.at(0x3c, 4));
    if (!f.ok() || !file.seek(pe) || file.read(4) != QByteArray("PE\0\0", 4))
        return {Check::NotModule};
    const qint64 coff = pe + 4;
    const quint64 sections = f.at(coff + 2, 2);
    const quint64 symbols = f.at(coff + 8, 4);
    const quint64 symbolCount = f.at(coff + 12, 4);
    const quint64 optionalSize = f.at(coff + 16, 2);
    const quint64 characteristics = f.at(coff + 18, 2);
    if (!f.ok() || !(characteristics & IMAGE_FILE_DLL))
        return {Check::NotModule};
    const auto size = static_cast<quint64>(file.size());
    const qint64 table = coff + 20 + static_cast<qint64>(optionalSize);
    quint64 end = static_cast<quint64>(table) + sections * 40;
    // Each section's raw data, as far as the section table is in the file.
    for (quint64 i = 0; i < sections && static_cast<quint64>(table) + (i + 1) * 40 <= size; ++i) {
        const qint64 entry = table + static_cast<qint64>(i) * 40;
        const quint64 rawSize = f.at(entry + 16, 4);
        const quint64 rawAt = f.at(entry + 20, 4);
        if (rawSize > 0)
            end = std::max(end, rawAt + rawSize);
    }
    // The symbol table, 18 bytes a symbol, and its string table's length after it.
    if (symbols > 0) {
        const quint64 strings = symbols + symbolCount * 18;
        end = std::max(end, strings + 4);
        if (strings + 4 <= size)
            end = std::max(end, strings + f.at(static_cast<qint64>(strings), 4));
    }
    if (!f.ok())
        return {Check::Unreadable};
    if (end > size)
        return {Check::CutShort, static_cast<qint64>(end), static_cast<qint64>(size)};
    return {};
}

bool ModuleFile::bind(const QString& path)
{
    // The module's folder is the program's; the system's folder for Windows' own DLLs.
    const DWORD search = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_APPLICATION_DIR
        | LOAD_LIBRARY_SEARCH_SYSTEM32;
    return LoadLibraryExW(nativePath(path).c_str(), nullptr, search) != nullptr;
}

void ModuleFile::unbind(const QString& path)
{
    if (HMODULE module = GetModuleHandleW(nativePath(path).c_str()))
        FreeLibrary(module);
}
