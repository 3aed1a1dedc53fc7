#pragma once

// Qt
#include <QString>
#include <QtGlobal>

// std
#include <optional>

QT_BEGIN_NAMESPACE
class QCoreApplication;
class QWidget;
QT_END_NAMESPACE

namespace quendle {

// Option bits of FileDialogRecord::Flags.
inline constexpr qint32 OFN_OVERWRITEPROMPT = 0x0002;
inline constexpr qint32 OFN_HIDEREADONLY = 0x0004;
inline constexpr qint32 OFN_PATHMUSTEXIST = 0x0800;
inline constexpr qint32 OFN_FILEMUSTEXIST = 0x1000;

enum class FileDialogKind { Open, Save };

// What a file dialog is asked and what it answers, member for member the
// record of the platform's open/save entries. A text member without a value
// stands for a null string, which the platform treats differently from an
// empty one (no initial folder vs. the empty one, no buffer vs. an empty one).
// Text buffers may hold NUL characters; what follows the first NUL is kept.
struct FileDialogRecord {
    // Size of the record in the platform's own form.
    static constexpr qint32 kPlatformSize = 76;

    qint32 lStructSize = 0;
    QWidget* hwndOwner = nullptr;
    QCoreApplication* hInstance = nullptr;
    std::optional<QString> lpstrFilter;
    std::optional<QString> lpstrCustomFilter;
    qint32 nMaxCustFilter = 0;
    qint32 nFilterIndex = 0;
    std::optional<QString> lpstrFile;
    qint32 nMaxFile = 0;
    std::optional<QString> lpstrFileTitle;
    qint32 nMaxFileTitle = 0;
    std::optional<QString> lpstrInitialDir;
    std::optional<QString> lpstrTitle;
    qint32 Flags = 0;
    quint16 nFileOffset = 0;
    quint16 nFileExtension = 0;
    std::optional<QString> lpstrDefExt;
    qint32 lCustData = 0;
    qint32 lpfnHook = 0;
    std::optional<QString> lpTemplateName;
};

} // namespace quendle
