#pragma once

// ours
#include "FileChooser.h"

// Qt
#include <QString>

// std
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace quendle {

// Stands in for the user: answers each dialog with the next queued reply
// (none left: cancel) and keeps a copy of every request it was handed.
class FakeChooser : public FileChooser {
public:
    using Reply = std::function<std::optional<FileChoice>(const FileRequest&)>;

    // The user confirms `path` with filter pair `index`.
    static Reply confirm(const QString& path, qint32 index = 1);
    static Reply cancel();

    FakeChooser& then(Reply reply);

    std::optional<FileChoice> choose(const FileRequest& request) override;

    std::vector<FileRequest> calls;

private:
    std::deque<Reply> replies_;
};

} // namespace quendle
