// SPDX-License-Identifier: GPL-3.0-or-later
// What Explorer shows of quimbel.exe: its version record (1.00, Japanese,
// code page 932), its icon (the window's images, first icon resource), every
// resource filed under Japanese, and that it is a window program with no
// console. It carries no link time, so the same sources give the same file.
#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTest>
#include <QtEndian>

#include <vector>

#include <windows.h>

namespace {

// The built program is examined as data and never run: its version record through the version API,
// its icons and languages through the resource API, and its headers straight from the bytes of the
// file. Each test opens the program for itself, so they share no state and can run in any order.
// The path is held in a static string, which keeps the returned pointer valid for the whole run.
const wchar_t* program()
{
    static const std::wstring path = QStringLiteral(QUIMBEL_PROGRAM).toStdWString();
    return path.c_str();
}

#pragma pack(push, 2)
// One entry of an icon group resource, 14 bytes long. Without the two-byte packing the DWORD would
// raise the size to 16, and the second entry would be read from the wrong place.
struct GroupIconEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// Passes the name out through param, which holds the address of the caller's pointer.
BOOL CALLBACK firstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param)
{
    auto* first = reinterpret_cast<LPWSTR*>(param);
    *first = name;
    return FALSE; // stop at the first
}

// Returns a copy of the bytes, so the result stays valid after the module is freed. A resource
// that is not found gives an empty array.
QByteArray resource(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return {};
    HGLOBAL loaded = LoadResource(module, found);
    const auto* data = static_cast<const char*>(LockResource(loaded));
    return QByteArray(data, static_cast<qsizetype>(SizeofResource(module, found)));
}

// Windows passes a numeric id inside the pointer value itself, so it must not be read as a string.
// Id 3 becomes "3", while a real name is copied as it stands.
QString resourceId(LPCWSTR id)
{
    return IS_INTRESOURCE(id) ? QString::number(reinterpret_cast<quintptr>(id)) : QString::fromWCharArray(id);
}

// Every resource as "type/name/language".
QStringList resourceList(HMODULE module)
{
    QStringList list;
    // Three nested enumerations, from type to name to language, each handing the same list pointer
    // on through param. They are static functions because the API takes plain function pointers.
    struct Walk {
        static BOOL CALLBACK language(HMODULE, LPCWSTR type, LPCWSTR name, WORD lang, LONG_PTR param)
        {
            // The language is padded to four hex digits, so icon image 1 in Japanese reads
            // "3/1/0x0411".
            reinterpret_cast<QStringList*>(param)->append(
                QStringLiteral("%1/%2/0x%3").arg(resourceId(type), resourceId(name)).arg(lang, 4, 16, QLatin1Char('0')));
            return TRUE;
        }
        static BOOL CALLBACK name(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param)
        {
            return EnumResourceLanguagesW(module, type, name, language, param);
        }
        static BOOL CALLBACK type(HMODULE module, LPWSTR type, LONG_PTR param)
        {
            return EnumResourceNamesW(module, type, name, param);
        }
    };
    // The callbacks run before this call returns, so passing the address of a local list is sound.
    EnumResourceTypesW(module, Walk::type, reinterpret_cast<LONG_PTR>(&list));
    return list;
}

} // namespace

class ProgramFileTest : public QObject
{
    Q_OBJECT

private slots:
    void versionRecord_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("version") << "FileVersion" << QStringLiteral(QUIMBEL_VERSION);
        QTest::newRow("product version") << "ProductVersion" << QStringLiteral(QUIMBEL_VERSION);
        QTest::newRow("product") << "ProductName" << "Quimbel";
        QTest::newRow("description") << "FileDescription" << QStringLiteral("Quimbel 反射ゲーム");
        QTest::newRow("file name") << "OriginalFilename" << "quimbel.exe";
    }

    void versionRecord()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        DWORD ignored = 0;
        // A size of 0 means that the file has no readable version record.
        const DWORD size = GetFileVersionInfoSizeW(program(), &ignored);
        QVERIFY(size > 0);
        // The pointers that VerQueryValueW returns below point into this buffer, so it must live
        // as long as they are used, and they are not freed.
        std::vector<char> info(size);
        QVERIFY(GetFileVersionInfoW(program(), 0, size, info.data()));

        // One language: Japanese, code page 932.
        WORD* translation = nullptr;
        UINT length = 0;
        QVERIFY(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &length));
        // The length is in bytes, and one language and code page pair takes two WORDs. A second
        // language would make it 8.
        QCOMPARE(length, UINT(4));
        QCOMPARE(translation[0], WORD(0x0411));
        QCOMPARE(translation[1], WORD(932));

        VS_FIXEDFILEINFO* fixed = nullptr;
        QVERIFY(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
        QCOMPARE(fixed->dwSignature, DWORD(0xfeef04bd));
        QCOMPARE(fixed->dwFileVersionMS, DWORD(0x00010000)); // 1.00 is 1.0
        QCOMPARE(fixed->dwFileType, DWORD(VFT_APP));

        // The key joins the pair checked above in hex: language 0411 and code page 932, which is
        // 03a4.
        const std::wstring query = QStringLiteral("\\StringFileInfo\\041103a4\\%1").arg(key).toStdWString();
        wchar_t* text = nullptr;
        QVERIFY(VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&text), &length));
        QCOMPARE(QString::fromWCharArray(text), value);
    }

    // The first icon group holds the .ico's images, byte for byte.
    void icon()
    {
        QFile ico(QStringLiteral(QUIMBEL_ICO));
        QVERIFY(ico.open(QIODevice::ReadOnly));
        const QByteArray file = ico.readAll();
        QVERIFY(file.size() > 6);
        // An .ico file starts with a six-byte header whose third WORD is the number of images. The
        // group resource has the same header, so its count is read from the same offset below.
        const int count = qFromLittleEndian<quint16>(file.constData() + 4);
        QCOMPARE(count, 2);

        HMODULE module = LoadLibraryExW(program(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        QVERIFY(module);
        LPWSTR first = nullptr;
        EnumResourceNamesW(module, RT_GROUP_ICON, firstName, reinterpret_cast<LONG_PTR>(&first));
        // The callback's FALSE also makes the enumeration report failure, so the pointer is
        // checked instead of the return value.
        QVERIFY(first);
        // A numeric id remains usable after the enumeration has ended, since it refers to no
        // memory.
        QVERIFY(IS_INTRESOURCE(first));
        const QByteArray group = resource(module, first, RT_GROUP_ICON);
        QCOMPARE(qFromLittleEndian<quint16>(group.constData() + 4), quint16(count));

        QList<QSize> sizes;
        for (int i = 0; i < count; ++i) {
            GroupIconEntry entry;
            // Copied out because an entry need not be aligned in the byte array. Group entries are
            // 14 bytes and file entries 16, so the second ones start at 20 and 22: the file stores
            // a four-byte offset where the group stores a two-byte id.
            memcpy(&entry, group.constData() + 6 + i * sizeof entry, sizeof entry);
            const char* fileEntry = file.constData() + 6 + i * 16;
            const auto offset = qFromLittleEndian<quint32>(fileEntry + 12);
            const auto bytes = qFromLittleEndian<quint32>(fileEntry + 8);
            const QByteArray image = resource(module, MAKEINTRESOURCEW(entry.id), RT_ICON);
            QCOMPARE(image, file.mid(offset, bytes));
            QCOMPARE(entry.bitCount, WORD(8)); // 256 colours
            sizes << QSize(entry.width, entry.height);
        }
        QCOMPARE(sizes, (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
        FreeLibrary(module);
    }

    void resourcesAreJapanese()
    {
        // Loaded as data, so none of the program's code runs.
        HMODULE module = LoadLibraryExW(program(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        QVERIFY(module);
        const QStringList resources = resourceList(module);
        // The list holds its own strings, so the module can be freed before the checks, any of
        // which may return early.
        FreeLibrary(module);
        // Keeps the loop below from passing on an empty or short list.
        QVERIFY(resources.size() >= 4); // icon group, two images, version record
        for (const QString& resource : resources)
            QVERIFY2(resource.endsWith(QLatin1String("/0x0411")), qPrintable(resource));
    }

    void windowProgram()
    {
        QFile exe(QStringLiteral(QUIMBEL_PROGRAM));
        QVERIFY(exe.open(QIODevice::ReadOnly));
        const QByteArray image = exe.readAll();
        QVERIFY(image.startsWith("MZ"));
        const auto pe = qFromLittleEndian<quint32>(image.constData() + 0x3c);
        QCOMPARE(image.mid(pe, 4), QByteArray("PE\0\0", 4));
        // The optional header follows the 4-byte signature and the 20-byte file header.
        const char* optional = image.constData() + pe + 24;
        // PE32+ or PE32: the word size this test is built for, as the program is.
        QCOMPARE(qFromLittleEndian<quint16>(optional), quint16(IMAGE_NT_OPTIONAL_HDR_MAGIC));
        QCOMPARE(qFromLittleEndian<quint16>(optional + 68), quint16(IMAGE_SUBSYSTEM_WINDOWS_GUI));
        // No link time in the file header.
        QCOMPARE(qFromLittleEndian<quint32>(image.constData() + pe + 8), quint32(0));
    }
};

// No window is opened here, so a core application without a display is enough.
QTEST_GUILESS_MAIN(ProgramFileTest)
#include "program_file_test.moc"
