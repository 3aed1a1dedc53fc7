// ours
#include "QtFileChooser.h"
#include "CheckedFileDialog.h"

// Qt
#include <QChar>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace quendle {

namespace {

    // Pattern items list their patterns split by ';', brackets in a
    // description often by spaces. "*.*" stands for every file, which in Qt
    // is "*" ("*.*" would skip names without a dot).
    QStringList qtPatterns(const QString& patterns)
    {
        QStringList result;
        const QStringList parts = patterns.split(QRegularExpression(QStringLiteral("[; ]")));
        for (const QString& part : parts) {
            const QString pattern = part.trimmed();
            if (!pattern.isEmpty())
                result << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        return result;
    }

    // Qt reads the patterns from the bracket at the end of the filter's text,
    // where our filter text keeps the description and the patterns apart. A description that
    // already ends in its own patterns keeps its words with the patterns as Qt matches them; any
    // other gets them added.
    QString nameFilter(const QString& description, const QString& pattern)
    {
        const QStringList patterns = qtPatterns(pattern);
        const QString bracket = QStringLiteral("(%1)").arg(patterns.join(u' '));
        static const QRegularExpression named(QStringLiteral(R"(^(.*?)\s*\(([^()]*)\)$)"));
        const QRegularExpressionMatch match = named.match(description);
        QString words = description;
        if (match.hasMatch() && qtPatterns(match.captured(2)) == patterns)
            words = match.captured(1);
        return words.isEmpty() ? bracket : words + u' ' + bracket;
    }

    // The folder to start in; an initial "folder" naming a file starts in the
    // file's folder with the file selected.
    void startIn(QFileDialog& dialog, const QString& initialDir)
    {
        if (initialDir.isEmpty())
            return;
        const QFileInfo info(initialDir);
        if (info.isDir()) {
            dialog.setDirectory(info.absoluteFilePath());
        } else if (info.isFile()) {
            dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.absoluteFilePath());
        }
    }

} // namespace

QStringList QtFileChooser::nameFilters(const QString& filter)
{
    QStringList result;
    const QStringList items = filter.split(QChar(u'\0'));
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        if (items.at(i).isEmpty() || items.at(i + 1).isEmpty())
            break;
        result << nameFilter(items.at(i), items.at(i + 1));
    }
    return result;
}

std::optional<FileChoice> QtFileChooser::choose(const FileRequest& request)
{
    // Qt's dialog reads its state from the user's settings when it opens and
    // writes it back when it closes, shared with every other Qt program. This
    // program keeps no settings, so the dialog gets a folder of its own that
    // goes with it.
    const QTemporaryDir scratch;
    if (!scratch.isValid())
        return std::nullopt;
    for (QSettings::Format format : { QSettings::NativeFormat, QSettings::IniFormat })
        QSettings::setPath(format, QSettings::UserScope, scratch.path());
    const std::optional<FileChoice> choice = runDialog(request);
    const QString userSettings
        = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (QSettings::Format format : { QSettings::NativeFormat, QSettings::IniFormat })
        QSettings::setPath(format, QSettings::UserScope, userSettings);
    return choice;
}

std::optional<FileChoice> QtFileChooser::runDialog(const FileRequest& request)
{
    CheckedFileDialog dialog(request.owner, request.title, request.flags);
    dialog.setWindowModality(request.owner ? Qt::WindowModal : Qt::ApplicationModal);
    const bool open = request.kind == FileDialogKind::Open;
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open && (request.flags & kFileMustExist) ? QFileDialog::ExistingFile
                                                                : QFileDialog::AnyFile);
    // Qt asks before replacing unless told not to; it never offers a
    // read-only choice, so kHideReadOnly holds by itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & kOverwritePrompt));

    const QStringList filters = nameFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        const qint32 index = request.filterIndex;
        dialog.selectNameFilter(filters.at(index >= 1 && index <= filters.size() ? index - 1 : 0));
    }

    startIn(dialog, request.initialDir.value_or(QString()));
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    FileChoice choice;
    choice.path = QDir::toNativeSeparators(files.first());
    const qsizetype used = filters.indexOf(dialog.selectedNameFilter());
    choice.filterIndex = used >= 0 ? static_cast<qint32>(used + 1) : request.filterIndex;
    return choice;
}

} // namespace quendle
