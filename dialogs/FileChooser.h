#pragma once

// ours
#include "FileRequest.h"

// std
#include <optional>

namespace quendle {

// Shows the open or save dialog a request describes, modal to its owner.
class FileChooser {
public:
    virtual ~FileChooser();

    // The file the user chose, exactly as chosen; none on cancel or failure.
    virtual std::optional<FileChoice> choose(const FileRequest& request) = 0;
};

} // namespace quendle
