// ours
#include "FileDialog.h"
#include "FileChooser.h"
#include "QtFileChooser.h"

// Qt
#include <QChar>
#include <QCoreApplication>

// std
#include <stdexcept>

namespace quendle {

namespace {

    FileChooser* defaultChooser = nullptr;

    // showOpen's file buffer holds this many spaces; the platform copy adds
    // the NUL that nMaxFile counts.
    constexpr qsizetype kOpenBufferChars = 254;
    constexpr qsizetype kSaveBufferChars = 128;

    QString trimSpaces(const QString& text)
    {
        qsizetype first = 0;
        qsizetype last = text.size();
        while (first < last && text.at(first) == u' ')
            ++first;
        while (last > first && text.at(last - 1) == u' ')
            --last;
        return text.mid(first, last - first);
    }

} // namespace

FileDialog::FileDialog(FileChooser* chooser)
    : chooser_(chooser)
{
}

FileDialog::~FileDialog() = default;

void FileDialog::setDefaultChooser(FileChooser* chooser) { defaultChooser = chooser; }

qint32 FileDialog::filterIndex() const { return lastFilterIndex_; }

QString FileDialog::convertFilter(const QString& filter)
{
    QString converted = filter;
    converted.replace(u'|', QChar(u'\0'));
    if (!converted.endsWith(QChar(u'\0')))
        converted += QChar(u'\0');
    return converted;
}

bool FileDialog::callChooser(FileDialogKind kind)
{
    FileChooser* chooser = chooser_ ? chooser_ : defaultChooser;
    if (!chooser) {
        if (!realChooser_)
            realChooser_ = std::make_unique<QtFileChooser>();
        chooser = realChooser_.get();
    }
    if (!chooser->choose(kind, record_))
        return false;
    // A path the buffer cannot hold with its NUL is a failed dialog, whoever
    // put it there.
    return FileChooser::fileText(record_).size() < record_.nMaxFile;
}

QString FileDialog::showOpen(QWidget* owner, const QString& title, const QString& initialDir,
    const QString& filter, const qint32& flags)
{
    const QString startDir = initialDir.isEmpty() ? lastPath_ : initialDir;

    record_.lStructSize = FileDialogRecord::kPlatformSize;
    record_.hwndOwner = owner;
    record_.hInstance = QCoreApplication::instance();
    record_.lpstrFilter = convertFilter(filter);
    record_.lpstrFile = QString(kOpenBufferChars, u' ');
    record_.nMaxFile = kOpenBufferChars + 1;
    record_.lpstrFileTitle = QString(kOpenBufferChars, u' ');
    record_.nMaxFileTitle = kOpenBufferChars + 1;
    // A last path still empty means no folder at all, not an empty one.
    record_.lpstrInitialDir = startDir.isEmpty() ? std::nullopt : std::optional<QString>(startDir);
    record_.lpstrTitle = title;
    record_.Flags = flags;

    QString result;
    if (callChooser(FileDialogKind::Open))
        result = trimSpaces(FileChooser::fileText(record_));
    if (!result.isEmpty()) {
        lastPath_ = result;
        lastFilterIndex_ = record_.nFilterIndex;
    }
    return result;
}

QString FileDialog::showSave(QWidget* owner, const QString& title, const QString& fileName,
    const QString& initialDir, const QString& filter, const qint32& flags)
{
    const QString converted = convertFilter(filter);
    if (fileName.size() > kSaveBufferChars)
        throw std::invalid_argument("showSave: fileName is longer than 128 characters");
    const QString buffer = fileName + QString(kSaveBufferChars - fileName.size(), QChar(u'\0'));

    record_.lStructSize = FileDialogRecord::kPlatformSize;
    record_.hwndOwner = owner;
    record_.hInstance = QCoreApplication::instance();
    record_.lpstrFilter = converted;
    record_.lpstrFile = buffer;
    record_.nMaxFile = static_cast<qint32>(buffer.size());
    record_.lpstrInitialDir = initialDir;
    record_.lpstrTitle = title;
    record_.Flags = flags;
    record_.lpstrDefExt = QStringLiteral(".gpl");

    if (!callChooser(FileDialogKind::Save))
        return QString();
    lastFilterIndex_ = record_.nFilterIndex;
    return FileChooser::fileText(record_);
}

} // namespace quendle
