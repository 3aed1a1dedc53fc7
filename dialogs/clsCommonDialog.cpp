// ours
#include "clsCommonDialog.h"
#include "FileChooser.h"
#include "QtFileChooser.h"

// Qt
#include <QChar>
#include <QCoreApplication>

// std
#include <stdexcept>

namespace quendle {

namespace {

    // Fills one record with a dialog's settings, hands it to a chooser and reads the answer back
    // out of the same record. ShowOpen and ShowSave each assign the members they need, then
    // callChooser picks the chooser and judges whether a usable path came back. The record lives
    // as long as the instance, so a member that neither method assigns, such as nFilterIndex,
    // enters the next dialog as the last one left it. The pointer below is shared by every
    // instance and looked up at each call.
    FileChooser* defaultChooser = nullptr;

    // ShowOpen's file buffer holds this many spaces; the platform copy adds
    // the NUL that nMaxFile counts.
    constexpr qsizetype kOpenBufferChars = 254;
    // No NUL is added here: nMaxFile is exactly 128, so the longest path a save can return is 127
    // characters.
    constexpr qsizetype kSaveBufferChars = 128;

    // Takes off plain spaces only, where QString::trimmed would also take tabs and line breaks.
    // Text of nothing but spaces comes out empty, because the first loop moves `first` up to
    // `last`.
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

clsCommonDialog::clsCommonDialog(FileChooser* chooser)
    : chooser_(chooser)
{
}

clsCommonDialog::~clsCommonDialog() = default;

void clsCommonDialog::setDefaultChooser(FileChooser* chooser) { defaultChooser = chooser; }

qint32 clsCommonDialog::FilterIndex() const { return LastFilterIndex; }

QString clsCommonDialog::convertFilter(const QString& Filter)
{
    QString converted = Filter;
    // "A|*.a" and "A|*.a|" both end up as A, NUL, *.a, NUL; an empty filter becomes a single NUL.
    converted.replace(u'|', QChar(u'\0'));
    if (!converted.endsWith(QChar(u'\0')))
        converted += QChar(u'\0');
    return converted;
}

bool clsCommonDialog::callChooser(FileDialogKind kind)
{
    // The instance's own chooser wins over the shared default, and Qt's is made only when neither
    // is there, then kept for later calls.
    FileChooser* chooser = chooser_ ? chooser_ : defaultChooser;
    if (!chooser) {
        if (!realChooser_)
            realChooser_ = std::make_unique<QtFileChooser>();
        chooser = realChooser_.get();
    }
    if (!chooser->choose(kind, DialogRecord))
        return false;
    // A path the buffer cannot hold with its NUL is a failed dialog, whoever
    // put it there.
    return FileChooser::fileText(DialogRecord).size() < DialogRecord.nMaxFile;
}

QString clsCommonDialog::ShowOpen(QWidget* hwnd, const QString& Title, const QString& InitDir,
    const QString& Filter, const qint32& flags)
{
    // LastPath is a whole file path, not a folder.
    const QString initialDir = InitDir.isEmpty() ? LastPath : InitDir;

    DialogRecord.lStructSize = FileDialogRecord::kPlatformSize;
    DialogRecord.hwndOwner = hwnd;
    DialogRecord.hInstance = QCoreApplication::instance();
    DialogRecord.lpstrFilter = convertFilter(Filter);
    DialogRecord.lpstrFile = QString(kOpenBufferChars, u' ');
    DialogRecord.nMaxFile = kOpenBufferChars + 1;
    DialogRecord.lpstrFileTitle = QString(kOpenBufferChars, u' ');
    DialogRecord.nMaxFileTitle = kOpenBufferChars + 1;
    // A LastPath still empty means no folder at all, not an empty one.
    DialogRecord.lpstrInitialDir
        = initialDir.isEmpty() ? std::nullopt : std::optional<QString>(initialDir);
    DialogRecord.lpstrTitle = Title;
    DialogRecord.Flags = flags;

    QString result;
    if (callChooser(FileDialogKind::Open))
        result = trimSpaces(FileChooser::fileText(DialogRecord));
    // A path of spaces alone counts as no choice, so LastPath and LastFilterIndex keep their
    // values, as on cancel.
    if (!result.isEmpty()) {
        LastPath = result;
        LastFilterIndex = DialogRecord.nFilterIndex;
    }
    return result;
}

QString clsCommonDialog::ShowSave(QWidget* hwnd, const QString& Title, const QString& FileName,
    const QString& InitDir, const QString& Filter, const qint32& flags)
{
    const QString filter = convertFilter(Filter);
    if (FileName.size() > kSaveBufferChars)
        throw std::invalid_argument("ShowSave: FileName is longer than 128 characters");
    // A name of 5 characters gets 123 NULs, one of 128 gets none. The length check has to come
    // first, or the count could go negative.
    const QString buffer = FileName + QString(kSaveBufferChars - FileName.size(), QChar(u'\0'));

    DialogRecord.lStructSize = FileDialogRecord::kPlatformSize;
    DialogRecord.hwndOwner = hwnd;
    DialogRecord.hInstance = QCoreApplication::instance();
    DialogRecord.lpstrFilter = filter;
    DialogRecord.lpstrFile = buffer;
    DialogRecord.nMaxFile = static_cast<qint32>(buffer.size());
    DialogRecord.lpstrInitialDir = InitDir;
    DialogRecord.lpstrTitle = Title;
    DialogRecord.Flags = flags;
    DialogRecord.lpstrDefExt = QStringLiteral(".gpl");

    if (!callChooser(FileDialogKind::Save))
        return QString();
    // Only the filter index is remembered; LastPath stays that of the last open dialog.
    LastFilterIndex = DialogRecord.nFilterIndex;
    return FileChooser::fileText(DialogRecord);
}

} // namespace quendle
