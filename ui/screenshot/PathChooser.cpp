// ours
#include "PathChooser.h"

// std
#include <utility>

namespace quendle {

PathChooser::PathChooser(QString path)
    : path_(std::move(path))
{
}

bool PathChooser::choose(FileDialogKind, FileDialogRecord& record)
{
    record.nFilterIndex = 1;
    return putChosenPath(record, path_);
}

} // namespace quendle
