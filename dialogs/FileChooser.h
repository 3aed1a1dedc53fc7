#pragma once

// ours
#include "FileDialogRecord.h"

// Qt
#include <QString>

namespace quendle {

// Shows the open or save dialog that a record describes, modal to
// record.hwndOwner. Like the platform it replaces, it answers through the
// record: the chosen path into lpstrFile (see putChosenPath) and the 1-based
// filter pair in use into nFilterIndex.
class FileChooser {
public:
    virtual ~FileChooser() = default;

    // True when the user chose a file; false on cancel or any failure.
    virtual bool choose(FileDialogKind kind, FileDialogRecord& record) = 0;

    // The text of lpstrFile before its first NUL (all of it without one).
    static QString fileText(const FileDialogRecord& record);

    // Writes `path` and a NUL over the start of lpstrFile, leaving the rest of
    // the buffer as it was. False, with the record untouched, when the path
    // and its NUL do not fit the nMaxFile characters the caller announced.
    static bool putChosenPath(FileDialogRecord& record, const QString& path);
};

} // namespace quendle
