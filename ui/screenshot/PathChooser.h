#pragma once

// ours
#include "FileChooser.h"

// Qt
#include <QString>

namespace quendle {

// Answers every file dialog with one fixed path, as a user would who picks
// that file at once.
class PathChooser : public FileChooser {
public:
    explicit PathChooser(QString path);

    bool choose(FileDialogKind kind, FileDialogRecord& record) override;

private:
    QString path_;
};

} // namespace quendle
