// ours
#include "ScriptedChooser.h"

namespace quendle {

// Answers each file request with the oldest queued reply. A queued nullopt is a cancel that takes
// its own turn between paths; an empty queue cancels too.
void ScriptedChooser::confirm(const QString& path) { replies_.push_back(path); }

void ScriptedChooser::cancel() { replies_.push_back(std::nullopt); }

std::optional<FileChoice> ScriptedChooser::choose(const FileRequest& request)
{
    requests.push_back(request);
    if (replies_.empty())
        return std::nullopt;
    const std::optional<QString> reply = replies_.front();
    replies_.pop_front();
    if (!reply)
        return std::nullopt;
    return FileChoice { *reply, 1 };
}

} // namespace quendle
