#pragma once

// ours
#include "FileSystem.h"

namespace quendle {

// The system's files.
class PosixFileSystem : public FileSystem {
public:
    static PosixFileSystem& instance();

    Result open(const std::string& path, Mode mode, std::unique_ptr<RomFile>& out) override;
    Result resetAttributes(const std::string& path) override;
    bool sameFile(const std::string& a, const std::string& b) override;
};

} // namespace quendle
