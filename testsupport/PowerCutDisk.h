#pragma once

// ours
#include "DiskContent.h"
#include "FileSystem.h"

// std
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

class PowerCutFile;

// A disk held in memory that loses what was never flushed when the power
// goes. Every file has the content and size that are on the platter, every
// folder the names that are; what was written, resized, created, renamed or
// removed since is pending, seen by every read (as a page cache is) but
// kept through a cut only where a flush made it so: RomFile::flush for a
// file's bytes, syncFolder for a folder's names. createFile and copyFile
// flush the new file's bytes, not its name, as the real ones do.
//
// A cut stops the process before a chosen call (every call from there
// fails, as after a kill) and then stands for the power going: reboot()
// gives the disk as it comes back, holding what was flushed and one of a
// bounded set of choices of what was not (losses()). A copy holds the same
// files and pending steps; files opened on the original stay the original's.
class PowerCutDisk : public FileSystem {
public:
    static constexpr std::uint64_t kDevice = 0x51DE;

    // Part of one pending write reaching the disk: [from, to) of it.
    struct Tear {
        std::size_t op = 0;
        std::int64_t from = 0;
        std::int64_t to = 0;
    };
    // Which pending steps reach the disk, in the order they are laid down,
    // then the torn one.
    struct Loss {
        std::string name;
        std::vector<std::size_t> kept;
        std::optional<Tear> tear;
    };

    // A file already on the disk, its name too.
    void put(const std::string& path, const std::vector<std::uint8_t>& bytes);
    // What a read sees now, or none when no file has the name.
    std::optional<DiskContent> content(const std::string& path) const;
    bool exists(const std::string& path) const { return content(path).has_value(); }
    // The names in a folder now, sorted.
    std::vector<std::string> names(const std::string& folder) const;
    // Steps not yet on the disk, for a test of the model itself.
    std::size_t pending() const { return pending_.size(); }

    // The nth call from now, of any operation of the disk or its files, and
    // every call after it fail with EIO.
    void cutBefore(int nth);
    bool cut() const { return cut_; }
    int calls() const { return calls_; }

    // None of the pending steps kept, all (in order and reversed), all but
    // each one, each first few, and the last write torn at a sector
    // boundary (its head kept, or its tail) after everything before it.
    std::vector<Loss> losses() const;
    // The disk after the power comes back: the flushed state and what
    // `loss` keeps, nothing pending, no cut.
    PowerCutDisk reboot(const Loss& loss) const;

    // Runs `act` on copies of `start` cut before its first call, its
    // second, … up to one past its last, and hands every loss of every cut,
    // rebooted, to `check` with a label for the trace. The number checked.
    static int sweep(const PowerCutDisk& start, const std::function<void(PowerCutDisk&)>& act,
        const std::function<void(PowerCutDisk&, const std::string&)>& check);

    Result open(const std::string& path, Mode mode, std::unique_ptr<RomFile>& out) override;
    Result resetAttributes(const std::string& path) override;
    bool sameFile(const std::string& a, const std::string& b) override;
    Result createFile(const std::string& path, const std::vector<std::uint8_t>& bytes) override;
    Result readFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
        bool& found) override;
    Result removeFile(const std::string& path) override;
    Result renameFile(const std::string& from, const std::string& to) override;
    Result copyFile(RomFile& from, const std::string& to) override;
    PathInfo inspect(const std::string& path) override;
    Result replaceFile(const std::string& from, const std::string& to) override;
    Result realPath(const std::string& path, std::string& out) override;
    Result syncFolder(const std::string& path) override;

private:
    friend class PowerCutFile;

    struct Inode {
        DiskContent durable;
        DiskContent cached;
    };
    struct Folder {
        std::map<std::string, std::uint64_t> durable;
        std::map<std::string, std::uint64_t> cached;
    };
    struct Step {
        enum class Kind { Write, Resize, Link, Unlink, Rename };
        Kind kind = Kind::Write;
        std::uint64_t inode = 0;
        std::int64_t offset = 0; // a write's; a resize's new size
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
        std::string folder;
        std::string name;
        std::string to;
    };

    // Counts the call; the failure once the disk is cut.
    Result take(const std::string& what);
    std::optional<std::uint64_t> find(const std::string& path) const;
    Result link(const std::string& path, DiskContent bytes);
    Result move(const std::string& from, const std::string& to, bool replace);
    std::string describe(const Step& step) const;
    // Lays `step`, or [from, to) of a write, onto the flushed state.
    void layDown(const Step& step, std::optional<std::pair<std::int64_t, std::int64_t>> part);

    // For the model's files.
    Result write(
        std::uint64_t inode, std::int64_t offset, const std::uint8_t* data, std::size_t count);
    Result resize(std::uint64_t inode, std::int64_t size);
    void flush(std::uint64_t inode);

    std::map<std::uint64_t, Inode> inodes_;
    std::map<std::string, Folder> folders_;
    std::vector<Step> pending_;
    std::uint64_t nextInode_ = 1;
    int calls_ = 0;
    int cutAt_ = 0;
    bool cut_ = false;
};

} // namespace quendle
