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

    std::optional<FileChoice> choose(const FileRequest& request) override;

private:
    QString path_;
};

} // namespace quendle
