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
    struct Request {
        FileDialogKind kind;
        QWidget* owner;
        std::optional<QString> title;
        std::optional<QString> filter;
        std::optional<QString> initialDir;
        qint32 flags;
    };

    void confirm(const QString& path);
    void cancel();

    bool choose(FileDialogKind kind, FileDialogRecord& record) override;

    std::vector<Request> requests;

private:
    std::deque<std::optional<QString>> replies_;
};

} // namespace quendle
