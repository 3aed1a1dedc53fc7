#pragma once

// ours
#include "FileError.h"
#include "FileSystem.h"
#include "RomFile.h"

// std
#include <optional>
#include <string>
#include <vector>

namespace quendle {

class Journal;

// What a save cut short left beside a ROM: put back when RollbackCheck finds
// the ROM as such a save leaves it, else set aside under a name that says so,
// so that no later open applies it and nothing of it is lost.
class JournalRecovery {
public:
    JournalRecovery(FileSystem& files, std::string journalPath);

    // Whether a journal lies beside the ROM; a failure to tell is a failure,
    // since reading on could show half of an interrupted save.
    std::optional<FileError> exists(bool& found);

    // Puts the journal's runs back into the ROM open on `file`, which holds
    // the commit lock. True when that was done or there was nothing to do;
    // `failure` and `message` say why not. What was done goes to `notices`,
    // what the user should know of to `warnings`.
    bool rollBack(RomFile& file, std::vector<std::string>& notices,
        std::vector<std::string>& warnings, std::optional<FileError>& failure,
        std::string& message);

private:
    // The new name, or empty when it could not be renamed.
    std::string setAside();
    std::string setAsideNote();
    bool apply(RomFile& file, const Journal& journal, std::vector<std::string>& notices,
        std::vector<std::string>& warnings, std::optional<FileError>& failure,
        std::string& message);

    FileSystem& files_;
    std::string journalPath_;
};

} // namespace quendle
