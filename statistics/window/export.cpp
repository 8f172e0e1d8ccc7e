// SPDX-License-Identifier: GPL-3.0-or-later
#include "export.h"

#include "csv.h"
#include "statisticsmodule.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPainter>
#include <QSaveFile>
#include <QTranslator>

#include <algorithm>
#include <span>

namespace Export {

namespace {

const QString kCsvTitle = QStringLiteral("CSV で保存");
const QString kImageTitle = QStringLiteral("画像を保存");

QString timeText(const std::optional<qint64>& hundredths)
{
    return hundredths ? Statistics::playTimeText(*hundredths) : QStringLiteral("—");
}

void tell(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, parent);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

QString chosenPath(QWidget* parent, const QString& title, const QString& fileName, const QString& filter,
                   const QString& suffix)
{
    QFileDialog* dialog = makeSaveDialog(parent, title, fileName, filter, suffix);
    const bool accepted = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    const QString path = accepted ? dialog->selectedFiles().constFirst() : QString();
    delete dialog;
    return path;
}

} // namespace

namespace {

// The games up to the end of the range: the averages need the ones before it.
std::span<const Statistics::Game> gamesToEnd(const Chart& chart)
{
    const auto count = static_cast<int>(chart.games.size());
    return std::span(chart.games).first(static_cast<size_t>(chart.end < 0 ? count : std::min(chart.end, count)));
}

} // namespace

QByteArray csvOf(const Chart& chart)
{
    const auto games = gamesToEnd(chart);
    QStringList times;
    times.reserve(static_cast<qsizetype>(games.size()));
    // Column 2 is 時間, the time of day the game ended.
    for (const Statistics::Game& g : games)
        times << (chart.rows ? chart.rows->cell(g.row, 2) : QString());
    return Statistics::csvText(games, times, chart.first);
}

QString headerText(const Chart& chart)
{
    const auto games = gamesToEnd(chart);
    const auto first = static_cast<size_t>(std::clamp<qsizetype>(chart.first, 0, static_cast<qsizetype>(games.size())));
    const std::vector<Statistics::Game> shown(games.begin() + static_cast<qsizetype>(first), games.end());
    const Statistics::Figures f = Statistics::figures(shown, Statistics::Group::All, chart.today);
    return QStringLiteral("%1　%2　ベスト %3　5回平均 %4　12回平均 %5　%6")
        .arg(chart.group, chart.range, timeText(f.best), timeText(f.currentOf5), timeText(f.currentOf12),
             chart.today.toString(QStringLiteral("yyyy/M/d")));
}

QImage withHeader(const QImage& chart, const QString& header, const QFont& font)
{
    const qreal ratio = chart.devicePixelRatio();
    const QFontMetrics metrics(font);
    const int margin = 6;
    const int headerHeight = metrics.height() + 2 * margin; // in device-independent pixels
    QImage image(chart.width(), chart.height() + qRound(headerHeight * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRectF line(margin, margin, chart.width() / ratio - 2 * margin, metrics.height());
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(header, Qt::ElideRight, qFloor(line.width())));
    painter.drawImage(QPointF(0, headerHeight), chart);
    return image;
}

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

QString withSuffix(const QString& path, const QString& suffix)
{
    if (path.isEmpty() || path.endsWith(suffix, Qt::CaseInsensitive))
        return path;
    return path + suffix;
}

bool saveFile(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile file(path);
    // Unbuffered: a buffered write that the disk cuts short is not noticed
    // by commit(), which would put the truncated file in the old one's place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = file.errorString();
        return false;
    }
    // A short write is retried, so that the one that fails says why.
    for (qint64 done = 0; done < data.size();) {
        const qint64 written = file.write(data.constData() + done, data.size() - done);
        if (written <= 0) {
            *error = file.errorString();
            file.cancelWriting();
            return false;
        }
        done += written;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

QString failureText(const QString& path, const QString& reason)
{
    return QStringLiteral("%1 に保存できませんでした。\n理由: %2\n前からあったファイルは元のままです。")
        .arg(QDir::toNativeSeparators(path), reason);
}

void loadQtTranslations()
{
    static bool loaded = false;
    if (loaded || !qApp)
        return;
    loaded = true;
    auto* translator = new QTranslator(qApp);
    // Qt's own folder where Qt is installed; the Windows package carries
    // them beside the program.
    const QString folders[] = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                               QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    for (const QString& folder : folders) {
        if (translator->load(QStringLiteral("qtbase_ja"), folder)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
    }
    delete translator;
}

QFileDialog* makeSaveDialog(QWidget* parent, const QString& title, const QString& fileName, const QString& filter,
                            const QString& suffix)
{
    loadQtTranslations();
    auto* dialog = new QFileDialog(parent, title, QDir::currentPath(), filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The platform's own dialog would not take Qt's translations.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setDefaultSuffix(suffix.mid(1));
    dialog->selectFile(fileName);
    return dialog;
}

QString saveCsv(const QString& path, const Chart& chart)
{
    const QString target = withSuffix(path, QStringLiteral(".csv"));
    QString error;
    if (saveFile(target, csvOf(chart), &error))
        return {};
    return failureText(target, error);
}

QString saveImage(const QString& path, const Chart& chart, const QImage& image, const QFont& font)
{
    const QString target = withSuffix(path, QStringLiteral(".png"));
    const QByteArray png = pngOf(withHeader(image, headerText(chart), font));
    if (png.isEmpty())
        return failureText(target, QStringLiteral("画像を作れませんでした"));
    QString error;
    if (saveFile(target, png, &error))
        return {};
    return failureText(target, error);
}

void saveCsvAs(QWidget* parent, const Chart& chart)
{
    const QString path = chosenPath(parent, kCsvTitle, QStringLiteral("成績.csv"), QStringLiteral("CSV ファイル (*.csv)"),
                                    QStringLiteral(".csv"));
    if (path.isEmpty())
        return;
    const QString failure = saveCsv(path, chart);
    if (!failure.isEmpty())
        tell(parent, kCsvTitle, failure);
}

void saveImageAs(QWidget* parent, const Chart& chart, const QImage& image, const QFont& font)
{
    const QString path = chosenPath(parent, kImageTitle, QStringLiteral("成績.png"), QStringLiteral("PNG 画像 (*.png)"),
                                    QStringLiteral(".png"));
    if (path.isEmpty())
        return;
    const QString failure = saveImage(path, chart, image, font);
    if (!failure.isEmpty())
        tell(parent, kImageTitle, failure);
}

} // namespace Export
