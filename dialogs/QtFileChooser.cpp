// ours
#include "QtFileChooser.h"
#include "CheckedFileDialog.h"

// Qt
#include <QChar>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace quendle {

namespace {

    // Pattern items list their patterns split by ';', brackets in a
    // description often by spaces. "*.*" means every file on the platform,
    // which in Qt is "*" ("*.*" would skip names without a dot).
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
    // where the platform shows the description as it is and matches the
    // pattern item. A description that already ends in its own patterns keeps
    // its words with the patterns as Qt matches them; any other gets them added.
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

QStringList QtFileChooser::nameFilters(const std::optional<QString>& filter)
{
    QStringList result;
    if (!filter)
        return result;
    const QStringList items = filter->split(QChar(u'\0'));
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        if (items.at(i).isEmpty() || items.at(i + 1).isEmpty())
            break;
        result << nameFilter(items.at(i), items.at(i + 1));
    }
    return result;
}

bool QtFileChooser::choose(FileDialogKind kind, FileDialogRecord& record)
{
    CheckedFileDialog dialog(record.hwndOwner, record.lpstrTitle.value_or(QString()), record.Flags);
    dialog.setWindowModality(record.hwndOwner ? Qt::WindowModal : Qt::ApplicationModal);
    const bool open = kind == FileDialogKind::Open;
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open && (record.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                  : QFileDialog::AnyFile);
    // Qt asks before replacing unless told not to; it never offers a
    // read-only choice, so OFN_HIDEREADONLY holds by itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(record.Flags & OFN_OVERWRITEPROMPT));

    const QStringList filters = nameFilters(record.lpstrFilter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // 0 or a number past the list opens on the first pair.
        const qint32 index = record.nFilterIndex;
        dialog.selectNameFilter(filters.at(index >= 1 && index <= filters.size() ? index - 1 : 0));
    }

    startIn(dialog, record.lpstrInitialDir.value_or(QString()));
    const QString name = FileChooser::fileText(record);
    if (!name.trimmed().isEmpty())
        dialog.selectFile(name);
    if (record.lpstrDefExt) {
        QString suffix = *record.lpstrDefExt;
        if (suffix.startsWith(u'.'))
            suffix.remove(0, 1);
        dialog.setDefaultSuffix(suffix);
    }

    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || !putChosenPath(record, QDir::toNativeSeparators(files.first())))
        return false;
    const qsizetype used = filters.indexOf(dialog.selectedNameFilter());
    if (used >= 0)
        record.nFilterIndex = static_cast<qint32>(used + 1);
    return true;
}

} // namespace quendle
