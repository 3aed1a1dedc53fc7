#pragma once

// ours
#include "FileChooser.h"

// Qt
#include <QString>

// std
#include <deque>
#include <optional>
#include <vector>

namespace quendle {

// Plays the user in front of the open-file dialog: confirms the queued paths
// one per dialog (nothing queued: cancel) and keeps what each dialog was asked.
class ScriptedChooser : public FileChooser {
public:
    void confirm(const QString& path);
    void cancel();

    std::optional<FileChoice> choose(const FileRequest& request) override;

    std::vector<FileRequest> requests;

private:
    std::deque<std::optional<QString>> replies_;
};

} // namespace quendle
