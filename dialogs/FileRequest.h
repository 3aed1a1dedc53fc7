#pragma once

// Qt
#include <QString>
#include <QtGlobal>

// std
#include <optional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace quendle {

// Option bits of FileRequest::flags.
inline constexpr qint32 kOverwritePrompt = 0x0002;
inline constexpr qint32 kHideReadOnly = 0x0004;
inline constexpr qint32 kPathMustExist = 0x0800;
inline constexpr qint32 kFileMustExist = 0x1000;

enum class FileDialogKind { Open, Save };

// What one file dialog is asked, and what it answers when the user chooses a
// file. Paths are whole: nothing here limits their length or trims them.
struct FileRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QWidget* owner = nullptr;
    QString title;
    // Description/pattern items, each ended by a NUL.
    QString filter;
    // Where to start; a path naming a file starts in its folder with the file
    // selected. None: wherever the chooser starts by itself.
    std::optional<QString> initialDir;
    // The name a save dialog starts with.
    QString fileName;
    // Added to a saved name that has no suffix, without its dot.
    QString defaultSuffix;
    qint32 flags = 0;
    // The 1-based filter pair shown first; 0 or a number past the list shows
    // the first.
    qint32 filterIndex = 0;
};

struct FileChoice {
    QString path;
    // The 1-based filter pair in use when the user confirmed.
    qint32 filterIndex = 0;
};

} // namespace quendle
