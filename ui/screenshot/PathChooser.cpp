// ours
#include "PathChooser.h"

// std
#include <utility>

namespace quendle {

PathChooser::PathChooser(QString path)
    : path_(std::move(path))
{
}

// Ignores the request, so repeated calls give the same path, never an empty optional.
std::optional<FileChoice> PathChooser::choose(const FileRequest&)
{
    return FileChoice { path_, 1 };
}

} // namespace quendle
