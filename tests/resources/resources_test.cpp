// SPDX-License-Identifier: GPL-3.0-or-later
// The title picture, the icons and the miss sound: their bytes, and what Qt
// makes of the compiled-in copies.

#include <QtEndian>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// Checks the program's pictures, icons and sound twice over: their raw bytes, through small
// parsers written here, and the images Qt loads from them. The parsers return nullopt for
// malformed input, so a test first verifies the result and then looks at its fields. Paths
// starting with ":/" read the copies compiled into the test, while sourceFile points at the source
// tree for what is not compiled in. The last test runs the generating script once and compares its
// output with the stored files byte by byte. A file that cannot be opened reads as empty here, so
// callers have to check for that.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// QUIMBEL_SOURCE_DIR must be defined by the build as a quoted string, because it is joined to the
// next literal at compile time.
QString sourceFile(const QString &name)
{
    return QStringLiteral(QUIMBEL_SOURCE_DIR "/resources/") + name;
}

// Reads the same value on any host byte order and needs no alignment. Nothing is checked here: the
// caller makes sure that at + 2 bytes exist.
quint16 le16(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 le32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// What a GIF holds, read block by block, with the first frame's colour
// indexes decoded, so the file can be checked without Qt's reader.
struct Gif {
    QByteArray signature;
    int width = 0;
    int height = 0;
    bool globalTable = false;
    // The table has 2 << this many entries, so 7 stands for 256.
    int globalTableSizeField = 0;
    std::vector<QRgb> palette;
    int frames = 0;
    bool interlaced = false;
    bool localTable = false;
    bool transparencyFlag = false;
    // Stays -1 if no graphic control block comes before the first frame. It is filled in even when
    // transparencyFlag is false, so read the two together.
    int transparentIndex = -1;
    std::vector<uint8_t> indexes;  // first frame, row by row
};

// GIF's variable-width LZW, least significant bit first.
std::optional<std::vector<uint8_t>> unpackLzw(const QByteArray &data, int minCodeSize)
{
    // Keeps the shift below and the table size within the range GIF pixels can use.
    if (minCodeSize < 2 || minCodeSize > 8)
        return std::nullopt;
    // The two codes after the literals are reserved: with 8-bit pixels, 256 clears the table and
    // 257 ends the data.
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    std::vector<std::vector<uint8_t>> table;
    auto reset = [&] {
        // Empty places are kept for the clear and end codes, so that the first string added gets
        // number clear + 2, as the encoder counts.
        table.assign(clear + 2, {});
        for (int i = 0; i < clear; ++i)
            table[i] = {uint8_t(i)};
    };
    reset();
    int codeSize = minCodeSize + 1;
    // Below zero means the table was just reset, so the next code has no predecessor to build a
    // new entry from.
    int previous = -1;
    qsizetype bit = 0;
    std::vector<uint8_t> out;
    for (;;) {
        if (bit + codeSize > data.size() * 8)
            return std::nullopt;  // ran out before the end code
        int code = 0;
        // A code can straddle bytes: its lowest bit comes first, taken from the lowest unread bit
        // of the current byte.
        for (int i = 0; i < codeSize; ++i, ++bit)
            code |= ((uchar(data[bit / 8]) >> (bit % 8)) & 1) << i;
        if (code == clear) {
            reset();
            codeSize = minCodeSize + 1;
            previous = -1;
            continue;
        }
        if (code == end)
            return out;
        std::vector<uint8_t> entry;
        if (previous < 0) {
            // Straight after a reset only single pixels are known, so anything higher is an error.
            if (code >= clear)
                return std::nullopt;
            entry = table[code];
        } else {
            if (code < int(table.size())) {
                entry = table[code];
            } else if (code == int(table.size())) {
                // The code names the entry about to be added, which must be the previous string
                // plus its own first pixel. With 2-bit pixels, a 1 followed by code 6 yields 1 and
                // then 1 1.
                entry = table[previous];
                entry.push_back(table[previous][0]);
            } else {
                return std::nullopt;
            }
            // Codes have at most 12 bits, so at 4096 entries the table stops growing and decoding
            // goes on with what it has until a clear code.
            if (table.size() < 4096) {
                std::vector<uint8_t> added = table[previous];
                added.push_back(entry[0]);
                table.push_back(std::move(added));
                // Widens as soon as the next free number no longer fits. With 2-bit pixels codes
                // start at 3 bits and the table at 6 entries; after two additions it holds 8 and
                // the next code is read with 4 bits.
                if (int(table.size()) == (1 << codeSize) && codeSize < 12)
                    ++codeSize;
            }
        }
        out.insert(out.end(), entry.begin(), entry.end());
        previous = code;
    }
}

std::optional<Gif> parseGif(const QByteArray &bytes)
{
    Gif gif;
    // Six bytes of signature and seven of screen descriptor, all read before the next size check.
    if (bytes.size() < 13)
        return std::nullopt;
    gif.signature = bytes.left(6);
    gif.width = le16(bytes, 6);
    gif.height = le16(bytes, 8);
    const uchar packed = uchar(bytes[10]);
    gif.globalTable = packed & 0x80;
    gif.globalTableSizeField = packed & 0x07;
    qsizetype at = 13;
    if (gif.globalTable) {
        const int entries = 2 << gif.globalTableSizeField;
        if (bytes.size() < at + 3 * entries)
            return std::nullopt;
        for (int i = 0; i < entries; ++i, at += 3)
            gif.palette.push_back(qRgb(uchar(bytes[at]), uchar(bytes[at + 1]), uchar(bytes[at + 2])));
    }
    // Reads length-prefixed blocks up to the zero length that closes them, moving the shared
    // position past them. False means the file ended first; a null target skips the bytes.
    auto subBlocks = [&](QByteArray *into) {
        while (at < bytes.size()) {
            const int length = uchar(bytes[at++]);
            if (length == 0)
                return true;
            if (at + length > bytes.size())
                return false;
            if (into)
                into->append(bytes.mid(at, length));
            at += length;
        }
        return false;
    };
    while (at < bytes.size()) {
        const uchar introducer = uchar(bytes[at++]);
        // Reaching the trailer is the only successful way out, so a file cut off after a complete
        // frame is still refused.
        if (introducer == 0x3B)  // trailer
            return gif;
        if (introducer == 0x21) {
            if (at >= bytes.size())
                return std::nullopt;
            const uchar label = uchar(bytes[at++]);
            // Every extension is read the same way, so unknown ones are stepped over without
            // knowing their contents.
            QByteArray body;
            if (!subBlocks(&body))
                return std::nullopt;
            // Four bytes: flags, a two-byte delay and the transparent index. Such a block applies
            // to the frame after it, so those behind the first frame are ignored.
            if (label == 0xF9 && body.size() == 4 && gif.frames == 0) {
                gif.transparencyFlag = uchar(body[0]) & 0x01;
                gif.transparentIndex = uchar(body[3]);
            }
        } else if (introducer == 0x2C) {
            // Position and size take eight bytes and the flags one.
            if (at + 9 > bytes.size())
                return std::nullopt;
            const uchar flags = uchar(bytes[at + 8]);
            at += 9;
            // A local colour table is skipped, not stored. If it runs past the end, the next check
            // catches it.
            if (flags & 0x80)
                at += 3 * (2 << (flags & 0x07));
            if (at >= bytes.size())
                return std::nullopt;
            const int minCodeSize = uchar(bytes[at++]);
            QByteArray lzw;
            if (!subBlocks(&lzw))
                return std::nullopt;
            // Later frames are walked through and counted but not decoded; their blocks still have
            // to be complete.
            if (gif.frames == 0) {
                gif.interlaced = flags & 0x40;
                gif.localTable = flags & 0x80;
                const auto indexes = unpackLzw(lzw, minCodeSize);
                if (!indexes)
                    return std::nullopt;
                gif.indexes = *indexes;
            }
            ++gif.frames;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;  // no trailer
}

// The fields of the "fmt " chunk as stored, and the raw bytes of the "data" chunk. Nothing is
// cross-checked here; the tests compare the fields with each other.
struct Wav {
    quint16 format = 0;
    quint16 channels = 0;
    quint32 rate = 0;
    quint32 byteRate = 0;
    quint16 blockAlign = 0;
    quint16 bits = 0;
    QByteArray data;
};

// RIFF chunks in order; only "fmt " and "data" matter here.
std::optional<Wav> parseWav(const QByteArray &bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    // The RIFF size counts everything after the first eight bytes, so a truncated file or one with
    // extra bytes at the end is refused.
    if (le32(bytes, 4) != quint32(bytes.size() - 8))
        return std::nullopt;
    Wav wav;
    bool haveFormat = false;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = le32(bytes, at + 4);
        at += 8;
        // Compared with what is left instead of adding to the position, so a huge size cannot
        // overflow the sum.
        if (size > quint32(bytes.size() - at))
            return std::nullopt;
        // A longer format chunk is accepted and its extra bytes ignored.
        if (id == "fmt " && size >= 16) {
            wav.format = le16(bytes, at);
            wav.channels = le16(bytes, at + 2);
            wav.rate = le32(bytes, at + 4);
            wav.byteRate = le32(bytes, at + 8);
            wav.blockAlign = le16(bytes, at + 12);
            wav.bits = le16(bytes, at + 14);
            haveFormat = true;
        } else if (id == "data") {
            // Samples mean nothing without their format, so "data" before "fmt " is an error.
            if (!haveFormat)
                return std::nullopt;
            wav.data = bytes.mid(at, size);
            return wav;
        }
        // Chunks are padded to an even length that the size leaves out: after 5 bytes of content
        // the next chunk starts 6 further on.
        at += size + (size & 1);
    }
    return std::nullopt;
}

}  // namespace

class ResourcesTest : public QObject
{
    Q_OBJECT

private slots:
    void titleGifIsOneFlatFrameWithATransparentIndex();
    void titleGifLoadsWithIndex255Transparent();
    void titleFillRunsFromYellowToPink();
    void icoHoldsTwo8BitImages_data();
    void icoHoldsTwo8BitImages();
    void iconLoadsInBothSizes();
    void pngIconsMatchTheIco_data();
    void pngIconsMatchTheIco();
    void missSoundIsShortMonoPcm();
    void missSoundStartsAndEndsInSilence();
    void filesAreWhatTheScriptMakes_data();
    void filesAreWhatTheScriptMakes();

private:
    // Parses the compiled-in copy afresh on each call, so the tests share no state.
    static std::optional<Gif> titleGif() { return parseGif(readAll(QStringLiteral(":/title.gif"))); }
};

void ResourcesTest::titleGifIsOneFlatFrameWithATransparentIndex()
{
    const auto gif = titleGif();
    QVERIFY(gif);
    QCOMPARE(gif->signature, QByteArray("GIF89a"));
    QCOMPARE(gif->width, 136);
    QCOMPARE(gif->height, 70);
    QVERIFY(gif->globalTable);
    QCOMPARE(gif->globalTableSizeField, 7);
    QCOMPARE(gif->palette.size(), size_t(256));
    QCOMPARE(gif->frames, 1);
    QVERIFY(!gif->interlaced);
    QVERIFY(!gif->localTable);
    QVERIFY(gif->transparencyFlag);
    QCOMPARE(gif->transparentIndex, 255);
    // One index per pixel, none missing and none left over. The flat row order relied on elsewhere
    // also needs the frame not to be interlaced.
    QCOMPARE(gif->indexes.size(), size_t(136 * 70));
}

void ResourcesTest::titleGifLoadsWithIndex255Transparent()
{
    const auto gif = titleGif();
    QVERIFY(gif);
    // The loop below indexes by y * 136 + x, so the count has to be settled first.
    QCOMPARE(gif->indexes.size(), size_t(136 * 70));
    const QImage image(QStringLiteral(":/title.gif"));
    QCOMPARE(image.size(), QSize(136, 70));

    int clear = 0;
    int opaque = 0;
    for (int y = 0; y < 70; ++y) {
        for (int x = 0; x < 136; ++x) {
            const int index = gif->indexes[size_t(y * 136 + x)];
            const QRgb pixel = image.pixel(x, y);
            if (index == 255) {
                QCOMPARE(qAlpha(pixel), 0);
                ++clear;
            } else {
                // No half-transparent edges: a pixel is the picture or not.
                QCOMPARE(qAlpha(pixel), 255);
                // Palette entries are made with qRgb, which sets alpha to 255, so whole pixels can
                // be compared.
                QCOMPARE(pixel, gif->palette[size_t(index)]);
                ++opaque;
            }
        }
    }
    QVERIFY(clear > 0);
    // At least a quarter of the picture, 2380 of 9520 pixels, must be lettering, so a nearly blank
    // image does not pass.
    QVERIFY(opaque > 136 * 70 / 4);
    // The corners lie outside the lettering.
    QCOMPARE(qAlpha(image.pixel(135, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(0, 69)), 0);
}

void ResourcesTest::titleFillRunsFromYellowToPink()
{
    const QImage image = QImage(QStringLiteral(":/title.gif")).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(136, 70));
    // The fill is the light part of the letters (the outline is dark red):
    // yellow has much more green than blue, pink the other way round.
    auto greenOverBlue = [&](int x0, int y0, int x1, int y1) {
        long sum = 0;
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const QRgb p = image.pixel(x, y);
                // Keeps opaque, bright, strongly red pixels: yellow and pink both pass, the dark
                // outline does not.
                if (qAlpha(p) == 255 && qRed(p) > 200 && qGray(p) > 150) {
                    sum += qGreen(p) - qBlue(p);
                    ++count;
                }
            }
        // With 20 matching pixels or fewer the answer is 0, which fails both checks below, so an
        // area without fill cannot pass by accident.
        return count > 20 ? double(sum) / count : 0.0;
    };
    // Two areas of equal size, 45 by 35 pixels, in opposite corners.
    const double topLeft = greenOverBlue(0, 0, 45, 35);
    const double bottomRight = greenOverBlue(91, 35, 136, 70);
    QVERIFY2(topLeft > 100, qPrintable(QString::number(topLeft)));
    QVERIFY2(bottomRight < 0, qPrintable(QString::number(bottomRight)));
}

void ResourcesTest::icoHoldsTwo8BitImages_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("size");
    QTest::newRow("16") << 0 << 16;
    QTest::newRow("32") << 1 << 32;
}

void ResourcesTest::icoHoldsTwo8BitImages()
{
    QFETCH(int, entry);
    QFETCH(int, size);
    const QByteArray ico = readAll(QStringLiteral(":/quimbel.ico"));
    // The six-byte header and two directory entries of 16 bytes, read below without further
    // checks.
    QVERIFY(ico.size() >= 6 + 2 * 16);
    QCOMPARE(le16(ico, 0), quint16(0));
    QCOMPARE(le16(ico, 2), quint16(1));  // icon, not cursor
    QCOMPARE(le16(ico, 4), quint16(2));

    // Entry 0 starts at byte 6 and entry 1 at byte 22.
    const qsizetype dir = 6 + 16 * entry;
    QCOMPARE(int(uchar(ico[dir])), size);
    QCOMPARE(int(uchar(ico[dir + 1])), size);
    QCOMPARE(int(uchar(ico[dir + 2])), 0);  // 256 colours or more
    QCOMPARE(le16(ico, dir + 6), quint16(8));
    const quint32 length = le32(ico, dir + 8);
    const quint32 offset = le32(ico, dir + 12);
    // Added in 64 bits, since two large 32-bit values could wrap round and seem to fit.
    QVERIFY(offset + quint64(length) <= quint64(ico.size()));
    // Header, 256 colours of four bytes and one byte per pixel: at least 1320 bytes for size 16.
    // The mask comes on top and is not counted.
    QVERIFY(length >= 40 + 256 * 4 + quint32(size * size));

    // BITMAPINFOHEADER: the height counts the image and its mask.
    QCOMPARE(le32(ico, offset), quint32(40));
    QCOMPARE(qint32(le32(ico, offset + 4)), size);
    QCOMPARE(qint32(le32(ico, offset + 8)), 2 * size);
    QCOMPARE(le16(ico, offset + 14), quint16(8));
    QCOMPARE(le32(ico, offset + 16), quint32(0));  // uncompressed
    // For 8-bit images 0 also means the full 256 colours.
    const quint32 used = le32(ico, offset + 32);
    QVERIFY(used == 0 || used == 256);
}

void ResourcesTest::iconLoadsInBothSizes()
{
    QImageReader reader(QStringLiteral(":/quimbel.ico"));
    QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
    QCOMPARE(reader.imageCount(), 2);
    QList<QSize> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        sizes << image.size();
    }
    // Sorted by width, so the order of the images inside the file does not matter here.
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    QCOMPARE(sizes, (QList<QSize>{QSize(16, 16), QSize(32, 32)}));

    const QIcon icon(QStringLiteral(":/quimbel.ico"));
    QVERIFY(!icon.isNull());
    const QList<QSize> available = icon.availableSizes();
    QVERIFY(available.contains(QSize(16, 16)));
    QVERIFY(available.contains(QSize(32, 32)));
}

// 16 to 48 are compiled in for the window; the larger ones are only
// installed, for software centres and high-resolution screens.
void ResourcesTest::pngIconsMatchTheIco_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("inIco");
    QTest::addColumn<QString>("path");
    QTest::newRow("16") << 16 << true << QStringLiteral(":/icon-16.png");
    QTest::newRow("32") << 32 << true << QStringLiteral(":/icon-32.png");
    QTest::newRow("48") << 48 << false << QStringLiteral(":/icon-48.png");
    // Read from the source tree, because these sizes are not in the compiled-in resources.
    for (int size : {64, 128, 256})
        QTest::addRow("%d", size) << size << false << sourceFile(QStringLiteral("icon-%1.png").arg(size));
}

void ResourcesTest::pngIconsMatchTheIco()
{
    QFETCH(int, size);
    QFETCH(bool, inIco);
    QFETCH(QString, path);
    const QImage png(path);
    QCOMPARE(png.size(), QSize(size, size));
    // colorCount is 0 for an image without a palette, so the two checks together demand an indexed
    // picture.
    QVERIFY(png.colorCount() <= 256);
    QVERIFY(png.colorCount() > 0);
    // The same picture at every size: a dark frame round light grey cells
    // with red digits.
    const QRgb frame = png.pixel(0, 0);
    QVERIFY2(qGray(frame) < 100, qPrintable(QString::number(frame, 16)));
    int red = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QRgb p = png.pixel(x, y);
            if (qRed(p) > 150 && qGreen(p) < 60 && qBlue(p) < 60)
                ++red;
        }
    // More than a twentieth of the area: at size 16, 256 / 20 is 12, so at least 13 red pixels.
    QVERIFY2(red > size * size / 20, qPrintable(QString::number(red)));
    // The .ico holds only 16 and 32, so the other sizes end here with the checks on the picture
    // itself.
    if (!inIco)
        return;

    QImageReader reader(QStringLiteral(":/quimbel.ico"));
    QImage fromIco;
    for (int i = 0; i < reader.imageCount() && fromIco.isNull(); ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage image = reader.read();
        if (image.size() == QSize(size, size))
            fromIco = image;
    }
    QVERIFY(!fromIco.isNull());
    // Both are brought to one format first, so that colours are compared and not the storage
    // format or palette order.
    QCOMPARE(png.convertToFormat(QImage::Format_ARGB32),
             fromIco.convertToFormat(QImage::Format_ARGB32));
}

void ResourcesTest::missSoundIsShortMonoPcm()
{
    const QByteArray bytes = readAll(sourceFile(QStringLiteral("no.wav")));
    QVERIFY(!bytes.isEmpty());
    const auto wav = parseWav(bytes);
    QVERIFY(wav);
    QCOMPARE(wav->format, quint16(1));  // PCM
    QCOMPARE(wav->channels, quint16(1));
    QVERIFY(wav->rate == 22050 || wav->rate == 44100);
    QCOMPARE(wav->bits, quint16(16));
    // One channel of two bytes per sample, which also makes the byte rate twice the sample rate.
    QCOMPARE(wav->blockAlign, quint16(2));
    QCOMPARE(wav->byteRate, wav->rate * 2);
    QCOMPARE(wav->data.size() % 2, 0);
    // At 44100 samples a second this is bytes / 88200, so 0.2 s needs 17640 bytes.
    const double seconds = double(wav->data.size()) / wav->byteRate;
    QVERIFY2(seconds >= 0.2 && seconds < 0.5, qPrintable(QString::number(seconds)));
}

void ResourcesTest::missSoundStartsAndEndsInSilence()
{
    const auto wav = parseWav(readAll(sourceFile(QStringLiteral("no.wav"))));
    QVERIFY(wav);
    QCOMPARE(wav->bits, quint16(16));
    const qsizetype count = wav->data.size() / 2;
    QVERIFY(count > 100);
    // The two bytes are read unsigned and then taken as signed, so FFFF is -1 and not 65535.
    auto sample = [&](qsizetype i) { return qint16(le16(wav->data, 2 * i)); };
    // Fades in and out: the first and last milliseconds are near silence,
    // so the sound neither clicks on nor off.
    const qsizetype ms = wav->rate / 1000;
    int peak = 0;
    for (qsizetype i = 0; i < count; ++i) {
        // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
        const int level = std::abs(int(sample(i)));
        peak = std::max(peak, level);
        // A millisecond is 22 samples at 22050 Hz and 44 at 44100 Hz, with the fraction cut off.
        if (i < ms || i >= count - ms)
            QVERIFY2(level < 1000, qPrintable(QStringLiteral("sample %1 is %2").arg(i).arg(level)));
    }
    QCOMPARE(sample(0), qint16(0));
    QCOMPARE(sample(count - 1), qint16(0));
    QVERIFY(peak > 8000);      // audible
    // Also rules out -32768, whose level is 32768.
    QVERIFY(peak < 32767);     // not clipped
}

void ResourcesTest::filesAreWhatTheScriptMakes_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"title.gif", "quimbel.ico", "icon-16.png", "icon-32.png",
                             "icon-48.png", "icon-64.png", "icon-128.png", "icon-256.png",
                             "no.wav"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void ResourcesTest::filesAreWhatTheScriptMakes()
{
    QFETCH(QString, name);
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(python))
        QSKIP("no /usr/bin/python3");
    // Import success is read from the exit code. Where Python, Pillow or the font is absent the
    // row is skipped, not failed.
    if (QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import PIL")}) != 0)
        QSKIP("/usr/bin/python3 has no Pillow (python3-pil)");
    if (!QFile::exists(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")))
        QSKIP("no DejaVu Sans Bold (fonts-dejavu-core)");

    // Being static, the folder outlives the single row and is removed when the process ends.
    static QTemporaryDir made;  // one run of the script serves every row
    static bool ran = false;
    QVERIFY(made.isValid());
    if (!ran) {
        QProcess script;
        // The script's error output goes straight to the test's own, so the cause of a failed run
        // can be read there.
        script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        script.start(python, {sourceFile(QStringLiteral("make-resources.py")), made.path()});
        // Waits up to two minutes, given in milliseconds.
        QVERIFY(script.waitForFinished(120000));
        QCOMPARE(script.exitStatus(), QProcess::NormalExit);
        QCOMPARE(script.exitCode(), 0);
        // Set only after a good run, so a failure is not remembered as done and the next row tries
        // again.
        ran = true;
    }
    const QByteArray fresh = readAll(made.filePath(name));
    // readAll gives empty bytes for a missing file, so without this two missing files would
    // compare as equal.
    QVERIFY(!fresh.isEmpty());
    QVERIFY2(fresh == readAll(sourceFile(name)),
             qPrintable(name + QStringLiteral(" differs from a fresh run of make-resources.py")));
}

// QIcon needs a GUI application object, which this macro sets up when the test is built with Qt
// GUI.
QTEST_MAIN(ResourcesTest)
#include "resources_test.moc"
