#pragma once

// ours
#include "FileChooser.h"

// Qt
#include <QString>

// std
#include <deque>
#include <functional>
#include <vector>

namespace quendle {

// Stands in for the user: answers each dialog with the next queued reply
// (none left: cancel) and keeps a copy of every record it was handed.
class FakeChooser : public FileChooser {
public:
    using Reply = std::function<bool(FileDialogRecord&)>;
    struct Call {
        FileDialogKind kind;
        FileDialogRecord record;
    };

    // The user confirms `path` with filter pair `index`. The path goes over
    // the buffer as the platform writes it, whatever its length, so that
    // the class's own buffer check is what stops an oversized one.
    static Reply confirm(const QString& path, qint32 index = 1);
    // The dialog returns nonzero with `buffer` as the whole of lpstrFile.
    static Reply rawFile(const QString& buffer, qint32 index = 1);

    FakeChooser& then(Reply reply);

    bool choose(FileDialogKind kind, FileDialogRecord& record) override;

    std::vector<Call> calls;

private:
    std::deque<Reply> replies_;
};

} // namespace quendle
