// ours
#include "FaultyFileSystem.h"
#include "PosixFileSystem.h"

// std
#include <cerrno>

namespace quendle {

namespace {

    // The real file, with every call passing the fault and hook check first.
    class FaultyRomFile : public RomFile {
    public:
        // Takes over the real file but only refers to the FaultyFileSystem, which must outlive
        // every file it opened.
        FaultyRomFile(std::unique_ptr<RomFile> file, FaultyFileSystem& files, std::string path)
            : file_(std::move(file))
            , files_(files)
            , path_(std::move(path))
        {
        }

        // Answers without passing take, so it is neither counted nor made to fail.
        std::int64_t sizeAtOpen() const override { return file_->sizeAtOpen(); }
        Result size(std::int64_t& out) override
        {
            // A non-zero errno from take returns before the real file is touched. The other
            // checked calls follow this pattern, except close.
            if (const int error = files_.take(FileOp::Size))
                return FileError::fromErrno(error, path_);
            return file_->size(out);
        }
        Result read(std::int64_t offset, std::uint8_t* data, std::size_t count) override
        {
            if (const int error = files_.take(FileOp::Read))
                return FileError::fromErrno(error, path_);
            return file_->read(offset, data, count);
        }
        Result write(std::int64_t offset, const std::uint8_t* data, std::size_t count) override
        {
            if (const int error = files_.take(FileOp::Write))
                return FileError::fromErrno(error, path_);
            return file_->write(offset, data, count);
        }
        Result lock(
            std::int64_t offset, std::int64_t length, std::chrono::milliseconds wait) override
        {
            // Shared and exclusive locks count as the same operation, so the nth Lock is the nth
            // of both kinds together.
            if (const int error = files_.take(FileOp::Lock))
                return FileError::fromErrno(error, path_);
            return file_->lock(offset, length, wait);
        }
        Result lockShared(
            std::int64_t offset, std::int64_t length, std::chrono::milliseconds wait) override
        {
            if (const int error = files_.take(FileOp::Lock))
                return FileError::fromErrno(error, path_);
            return file_->lockShared(offset, length, wait);
        }
        // Not counted and never refused, even after a simulated crash.
        Result unlock(std::int64_t offset, std::int64_t length) override
        {
            return file_->unlock(offset, length);
        }
        Result resize(std::int64_t size) override
        {
            // Counted as a Write: with one write before it, a resize is the second Write.
            if (const int error = files_.take(FileOp::Write))
                return FileError::fromErrno(error, path_);
            return file_->resize(size);
        }
        Result reserve(std::int64_t offset, std::int64_t length) override
        {
            if (const int error = files_.take(FileOp::Reserve))
                return FileError::fromErrno(error, path_);
            return file_->reserve(offset, length);
        }
        Result flush() override
        {
            if (const int error = files_.take(FileOp::Flush))
                return FileError::fromErrno(error, path_);
            return file_->flush();
        }
        Result identity(FileIdentity& out) override { return file_->identity(out); }
        std::string realPath() const override { return file_->realPath(); }
        Result close() override
        {
            // A failed close still lets the descriptor go, as close(2) does.
            const int error = files_.take(FileOp::Close);
            auto result = file_->close();
            // The injected error takes precedence over whatever the real close returned.
            if (error)
                return FileError::fromErrno(error, path_);
            return result;
        }

        // Lets copyFile reach the real file without going through the counted calls.
        RomFile& inner() { return *file_; }

    private:
        std::unique_ptr<RomFile> file_;
        FaultyFileSystem& files_;
        std::string path_;
    };

} // namespace

const char* fileOpName(FileOp op)
{
    switch (op) {
    case FileOp::Open:
        return "open";
    case FileOp::Size:
        return "size";
    case FileOp::Read:
        return "read";
    case FileOp::Write:
        return "write";
    case FileOp::Lock:
        return "lock";
    case FileOp::Flush:
        return "flush";
    case FileOp::Close:
        return "close";
    case FileOp::ResetAttributes:
        return "reset attributes";
    case FileOp::Reserve:
        return "reserve";
    case FileOp::CreateFile:
        return "create file";
    case FileOp::ReadFile:
        return "read file";
    case FileOp::RemoveFile:
        return "remove file";
    case FileOp::RenameFile:
        return "rename file";
    case FileOp::CopyFile:
        return "copy file";
    case FileOp::ReplaceFile:
        return "replace file";
    case FileOp::SyncFolder:
        return "sync folder";
    }
    // Reached only by a value that is none of the enumerators. Without a default label, compilers
    // can warn when a new FileOp has no case.
    return "?";
}

// Only one fault is armed at a time; a second call replaces the first. Clearing the counters makes
// nth count from here, but hooks and a crash point keep the absolute call numbers they were given,
// so arm the fault before setting those.
void FaultyFileSystem::arm(FileOp op, int nth, int error, int times)
{
    counts_.fill(0);
    armedOp_ = op;
    armedNth_ = nth;
    armedError_ = error;
    armedTimes_ = times;
    fired_ = false;
}

void FaultyFileSystem::hookBefore(FileOp op, int nth, std::function<void()> hook)
{
    // The key is an absolute call number: after three writes, nth 1 is stored as write 4. A second
    // hook for the same call replaces the first.
    hooks_[{ op, calls(op) + nth }] = std::move(hook);
}

void FaultyFileSystem::crashBefore(FileOp op, int nth)
{
    // Unlike arm, this leaves the counters alone and adds the calls already made to nth. Clearing
    // crashed_ lets calls through again until the new point is reached.
    crashOp_ = op;
    crashNth_ = calls(op) + nth;
    crashed_ = false;
}

void FaultyFileSystem::reset()
{
    // A zero crashNth_ or armedError_ means nothing is set, so the stored operations can keep
    // their old values.
    counts_.fill(0);
    crashNth_ = 0;
    crashed_ = false;
    armedNth_ = 0;
    armedError_ = 0;
    armedTimes_ = 0;
    fired_ = false;
    hooks_.clear();
}

// The enumerator's value is the index, and the array is as long as kFileOps, so a new FileOp must
// be added to that list as well.
int FaultyFileSystem::calls(FileOp op) const { return counts_[static_cast<std::size_t>(op)]; }

// The order is fixed: count, crash, hook, fault. A crashed system therefore runs no more hooks,
// and a hook runs even when the same call is then made to fail.
int FaultyFileSystem::take(FileOp op)
{
    const int n = ++counts_[static_cast<std::size_t>(op)];
    // The number has to match only once; after that crashed_ fails calls of every operation that
    // passes here, until reset or a new crashBefore.
    if (crashNth_ > 0 && op == crashOp_ && n == crashNth_)
        crashed_ = true;
    if (crashed_)
        return EIO;
    // The hook is moved out and erased before it runs, so it can call back into this object or add
    // hooks without running itself again. This call's number is already in n, so calls made by the
    // hook do not shift it.
    if (const auto hook = hooks_.find({ op, n }); hook != hooks_.end()) {
        const auto run = std::move(hook->second);
        hooks_.erase(hook);
        run();
    }
    // The fault covers armedTimes_ calls starting at armedNth_: with 3 and 2, calls 3 and 4 fail
    // while 2 and 5 go ahead.
    if (armedError_ == 0 || op != armedOp_ || n < armedNth_ || n >= armedNth_ + armedTimes_)
        return 0;
    fired_ = true;
    return armedError_;
}

FileSystem::Result FaultyFileSystem::open(
    const std::string& path, Mode mode, std::unique_ptr<RomFile>& out)
{
    // Emptied first, so a failed open never leaves the caller with an earlier file.
    out.reset();
    if (const int error = take(FileOp::Open))
        return FileError::fromErrno(error, path);
    std::unique_ptr<RomFile> file;
    // A Result holds the error, so an empty one means success.
    if (auto failure = PosixFileSystem::instance().open(path, mode, file))
        return failure;
    out = std::make_unique<FaultyRomFile>(std::move(file), *this, path);
    return std::nullopt;
}

FileSystem::Result FaultyFileSystem::resetAttributes(const std::string& path)
{
    if (const int error = take(FileOp::ResetAttributes))
        return FileError::fromErrno(error, path);
    return PosixFileSystem::instance().resetAttributes(path);
}

// Passed straight on: there is no FileOp for it, so it cannot be counted or made to fail. The same
// goes for realPath and inspect.
bool FaultyFileSystem::sameFile(const std::string& a, const std::string& b)
{
    return PosixFileSystem::instance().sameFile(a, b);
}

FileSystem::Result FaultyFileSystem::createFile(
    const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    if (const int error = take(FileOp::CreateFile))
        return FileError::fromErrno(error, path);
    return PosixFileSystem::instance().createFile(path, bytes);
}

FileSystem::Result FaultyFileSystem::readFile(
    const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out, bool& found)
{
    // Set before the fault check, so an injected failure does not leave an old true behind.
    found = false;
    if (const int error = take(FileOp::ReadFile))
        return FileError::fromErrno(error, path);
    return PosixFileSystem::instance().readFile(path, limit, out, found);
}

FileSystem::Result FaultyFileSystem::removeFile(const std::string& path)
{
    if (const int error = take(FileOp::RemoveFile))
        return FileError::fromErrno(error, path);
    return PosixFileSystem::instance().removeFile(path);
}

FileSystem::Result FaultyFileSystem::renameFile(const std::string& from, const std::string& to)
{
    // The error names the destination, as in copyFile and replaceFile, so tests that check the
    // path must expect `to`.
    if (const int error = take(FileOp::RenameFile))
        return FileError::fromErrno(error, to);
    return PosixFileSystem::instance().renameFile(from, to);
}

FileSystem::Result FaultyFileSystem::copyFile(RomFile& from, const std::string& to)
{
    if (const int error = take(FileOp::CopyFile))
        return FileError::fromErrno(error, to);
    // The real file under the faults.
    auto* faulty = dynamic_cast<FaultyRomFile*>(&from);
    // The copy goes through copying_, not the shared instance, because only copying_ was built
    // with refusing_ and so obeys refuseKernelCopies. Unwrapping the source keeps the copy's own
    // use of it out of the counters and away from faults armed for other operations. A file of
    // another type is passed as it is.
    return copying_.copyFile(faulty ? faulty->inner() : from, to);
}

FileSystem::Result FaultyFileSystem::replaceFile(const std::string& from, const std::string& to)
{
    if (const int error = take(FileOp::ReplaceFile))
        return FileError::fromErrno(error, to);
    return PosixFileSystem::instance().replaceFile(from, to);
}

FileSystem::Result FaultyFileSystem::realPath(const std::string& path, std::string& out)
{
    return PosixFileSystem::instance().realPath(path, out);
}

FileSystem::Result FaultyFileSystem::syncFolder(const std::string& path)
{
    if (const int error = take(FileOp::SyncFolder))
        return FileError::fromErrno(error, path);
    return PosixFileSystem::instance().syncFolder(path);
}

FileSystem::PathInfo FaultyFileSystem::inspect(const std::string& path)
{
    return PosixFileSystem::instance().inspect(path);
}

// Fails the way a system call does, with -1 and errno, and counts the refusal. With error 0 the
// base class does the real work.
int FaultyFileSystem::RefusingCalls::clone(int out, int in)
{
    if (error == 0)
        return CopyCalls::clone(out, in);
    ++refused;
    errno = error;
    return -1;
}

ssize_t FaultyFileSystem::RefusingCalls::copyRange(
    int in, off_t* from, int out, off_t* into, std::size_t count)
{
    if (error == 0)
        return CopyCalls::copyRange(in, from, out, into, count);
    // Shares the counter with clone, so a copy that tries both ways adds two. The offsets behind
    // from and into are left unchanged.
    ++refused;
    errno = error;
    return -1;
}

} // namespace quendle
