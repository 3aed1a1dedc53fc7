#pragma once

// ours
#include "CopyCalls.h"
#include "FileSystem.h"
#include "PosixFileSystem.h"

// std
#include <array>
#include <functional>
#include <map>

namespace quendle {

enum class FileOp {
    Open,
    Size,
    Read,
    Write,
    Lock,
    Flush,
    Close,
    ResetAttributes,
    Reserve,
    CreateFile,
    ReadFile,
    RemoveFile,
    RenameFile,
    CopyFile,
    ReplaceFile,
    SyncFolder,
};
inline constexpr std::array<FileOp, 16> kFileOps { FileOp::Open, FileOp::Size, FileOp::Read,
    FileOp::Write, FileOp::Lock, FileOp::Flush, FileOp::Close, FileOp::ResetAttributes,
    FileOp::Reserve, FileOp::CreateFile, FileOp::ReadFile, FileOp::RemoveFile, FileOp::RenameFile,
    FileOp::CopyFile, FileOp::ReplaceFile, FileOp::SyncFolder };
const char* fileOpName(FileOp op);

// The system's files, with a fault or a pause where a test wants one. Tests run
// as root, where permission bits prove nothing, so failures are made here: the
// N-th call of an operation fails with a chosen errno, or runs a hook first (a
// rename, a truncation, another save) so that a race happens at one exact
// point instead of by chance. Unarmed, it only counts.
class FaultyFileSystem : public FileSystem {
public:
    // From now on, the nth call (1-based) of `op` fails with `error`, and so
    // do the `times` - 1 calls of `op` after it.
    void arm(FileOp op, int nth, int error, int times = 1);
    // Runs `hook` just before the nth call of `op` from now on goes ahead.
    void hookBefore(FileOp op, int nth, std::function<void()> hook);
    // Stands for a process killed just before the nth call of `op` from now
    // on: that call and every later call of any operation fail with EIO, so
    // nothing more reaches the file, as after a kill.
    void crashBefore(FileOp op, int nth);
    bool crashed() const { return crashed_; }
    // Forgets faults and hooks and clears every counter.
    void reset();
    int calls(FileOp op) const;
    bool fired() const { return fired_; }
    // From now on the kernel refuses to copy a file's blocks (a reflink or
    // copy_file_range) with `error`, as from one disk to another; 0 lets it
    // again. Not cleared by reset().
    void refuseKernelCopies(int error) { refusing_.error = error; }
    // How many such calls were refused.
    int kernelCopiesRefused() const { return refusing_.refused; }

    Result open(const std::string& path, Mode mode, std::unique_ptr<RomFile>& out) override;
    Result resetAttributes(const std::string& path) override;
    bool sameFile(const std::string& a, const std::string& b) override;
    Result createFile(const std::string& path, const std::vector<std::uint8_t>& bytes) override;
    Result readFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
        bool& found) override;
    Result removeFile(const std::string& path) override;
    Result renameFile(const std::string& from, const std::string& to) override;
    Result copyFile(RomFile& from, const std::string& to) override;
    Result replaceFile(const std::string& from, const std::string& to) override;
    Result realPath(const std::string& path, std::string& out) override;
    Result syncFolder(const std::string& path) override;
    PathInfo inspect(const std::string& path) override;

    // Counts the call and returns the errno to fail it with, or 0.
    int take(FileOp op);

private:
    std::array<int, kFileOps.size()> counts_ {};
    FileOp armedOp_ = FileOp::Open;
    int armedNth_ = 0;
    int armedError_ = 0;
    int armedTimes_ = 0;
    bool fired_ = false;
    FileOp crashOp_ = FileOp::Open;
    int crashNth_ = 0;
    bool crashed_ = false;
    std::map<std::pair<FileOp, int>, std::function<void()>> hooks_;
    struct RefusingCalls : CopyCalls {
        int error = 0;
        int refused = 0;
        int clone(int out, int in) override;
        ssize_t copyRange(int in, off_t* from, int out, off_t* into, std::size_t count) override;
    };
    RefusingCalls refusing_;
    PosixFileSystem copying_ { refusing_ };
};

} // namespace quendle
