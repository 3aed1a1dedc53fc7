// ours
#include "ScriptedChooser.h"

namespace quendle {

void ScriptedChooser::confirm(const QString& path) { replies_.push_back(path); }

void ScriptedChooser::cancel() { replies_.push_back(std::nullopt); }

bool ScriptedChooser::choose(FileDialogKind kind, FileDialogRecord& record)
{
    requests.push_back({ kind, record.hwndOwner, record.lpstrTitle, record.lpstrFilter,
        record.lpstrInitialDir, record.Flags });
    if (replies_.empty())
        return false;
    const std::optional<QString> reply = replies_.front();
    replies_.pop_front();
    if (!reply)
        return false;
    record.nFilterIndex = 1;
    return putChosenPath(record, *reply);
}

} // namespace quendle
