// ours
#include "FileDialog.h"
#include "FileChooser.h"
#include "QtFileChooser.h"

// Qt
#include <QChar>

// std
#include <stdexcept>

namespace quendle {

// Builds open and save requests, hands them to a chooser and remembers what the user last picked.
// showOpen() and both save methods fill a FileRequest and send it through ask(), which returns the
// chosen path. The filter index of a successful choice carries over to the next dialog of either
// kind, while the last path is set and used by showOpen() alone.
FileDialog::FileDialog(FileChooser* chooser)
    : chooser_(chooser)
{
}

FileDialog::~FileDialog() = default;

qint32 FileDialog::filterIndex() const { return lastFilterIndex_; }

QString FileDialog::convertFilter(const QString& filter)
{
    QString converted = filter;
    // Each part of the filter ends in a NUL: "Text|*.txt" becomes Text, NUL, *.txt, NUL. A filter
    // that already ends in a bar gets no second one.
    converted.replace(u'|', QChar(u'\0'));
    if (!converted.endsWith(QChar(u'\0')))
        converted += QChar(u'\0');
    return converted;
}

QString FileDialog::ask(const FileRequest& request)
{
    FileChooser* chooser = chooser_;
    if (!chooser) {
        // Made at first need and kept for later calls; a chooser given to the constructor takes
        // its place.
        if (!realChooser_)
            realChooser_ = std::make_unique<QtFileChooser>();
        chooser = realChooser_.get();
    }
    const std::optional<FileChoice> choice = chooser->choose(request);
    // A cancelled dialog leaves the remembered filter index as it was.
    if (!choice || choice->path.isEmpty())
        return QString();
    lastFilterIndex_ = choice->filterIndex;
    return choice->path;
}

QString FileDialog::showOpen(QWidget* owner, const QString& title, const QString& initialDir,
    const QString& filter, const qint32& flags)
{
    FileRequest request;
    request.kind = FileDialogKind::Open;
    request.owner = owner;
    request.title = title;
    request.filter = convertFilter(filter);
    // The last path is the whole path of the file last opened, not just its folder.
    const QString startDir = initialDir.isEmpty() ? lastPath_ : initialDir;
    // No last path yet means no folder at all, not an empty one.
    if (!startDir.isEmpty())
        request.initialDir = startDir;
    request.flags = flags;
    request.filterIndex = lastFilterIndex_;

    const QString path = ask(request);
    if (!path.isEmpty())
        lastPath_ = path;
    return path;
}

QString FileDialog::showSave(QWidget* owner, const QString& title, const QString& fileName,
    const QString& initialDir, const QString& filter, const qint32& flags)
{
    // Tested before any dialog appears; a name of exactly the limit passes.
    if (fileName.size() > kMaxSaveFileName)
        throw std::invalid_argument("showSave: fileName is longer than 128 characters");
    return save(owner, title, fileName, initialDir, filter, flags, QStringLiteral("gpl"));
}

QString FileDialog::showSaveNew(QWidget* owner, const QString& title, const QString& fileName,
    const QString& initialDir, const QString& filter, const QString& defaultSuffix)
{
    return save(owner, title, fileName, initialDir, filter, kPathMustExist | kOverwritePrompt,
        defaultSuffix);
}

QString FileDialog::save(QWidget* owner, const QString& title, const QString& fileName,
    const QString& initialDir, const QString& filter, qint32 flags, const QString& defaultSuffix)
{
    FileRequest request;
    request.kind = FileDialogKind::Save;
    request.owner = owner;
    request.title = title;
    request.filter = convertFilter(filter);
    // Passed on even when empty, with no fallback on the last opened path.
    request.initialDir = initialDir;
    request.fileName = fileName;
    request.defaultSuffix = defaultSuffix;
    request.flags = flags;
    request.filterIndex = lastFilterIndex_;
    return ask(request);
}

} // namespace quendle
