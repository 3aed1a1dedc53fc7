// ours
#include "RomPatch.h"
#include "AppendingSink.h"
#include "BpsDecoder.h"
#include "BpsEncoder.h"
#include "NarcArchive.h"
#include "RomCopy.h"
#include "RomLayout.h"

// std
#include <memory>
#include <vector>

namespace quendle {

namespace {

    using Outcome = RomPatch::Outcome;
    using Status = RomPatch::Status;

    // Makes a patch from two ROMs, or a new ROM from a ROM and a patch. Both directions share one
    // path: openHeld() locks and measures a ROM, begin() checks the names and opens the new file's
    // part, the encoder or decoder fills it, and finish() flushes, closes and names it, in that
    // order. movedFiles() serves only the making side, telling the encoder where moved bytes lay
    // before. An early stop becomes a Failed outcome for a file error, or a Refused one with words
    // for the user.
    Outcome failed(FileError error)
    {
        Outcome out;
        out.status = Status::Failed;
        out.error = std::move(error);
        return out;
    }

    Outcome refused(std::string problem)
    {
        Outcome out;
        out.status = Status::Refused;
        out.problem = std::move(problem);
        return out;
    }

    // A file read whole under the commit lock's shared hold.
    std::optional<FileError> openHeld(FileSystem& files, const std::string& path,
        std::chrono::milliseconds wait, std::unique_ptr<RomFile>& file, std::int64_t& size)
    {
        if (auto failure = files.open(path, FileSystem::Mode::Read, file))
            return failure;
        if (auto failure
            = file->lockShared(RomHandle::kCommitLock.offset, RomHandle::kCommitLock.size, wait)) {
            // Only the text is replaced; the error keeps its number, so a caller can still tell a
            // busy file from other failures.
            if (failure->number == FileError::FileInUse)
                failure->description
                    = "Another program is saving " + path + "; try again when it is done.";
            return failure;
        }
        // Measured only once the lock is held, so that a commit which ended during the wait is
        // already counted in the size.
        return file->size(size);
    }

    // Every file whose place differs between the two tables, copied from
    // where it was: the moved archive costs a few bytes, not megabytes.
    std::vector<BpsEncoder::Copy> movedFiles(
        RomFile& original, std::int64_t originalSize, RomFile& edited, std::int64_t editedSize)
    {
        const RomLayout before = RomLayout::read(original, originalSize);
        const RomLayout after = RomLayout::read(edited, editedSize);
        std::vector<BpsEncoder::Copy> copies;
        // Without both layouts there is nothing to compare. The empty list is no error: make()
        // still encodes, only without these copies.
        if (!before.ok() || !after.ok())
            return copies;
        const auto copy = [&](const FileSpan& now, const FileSpan& was) {
            // The shorter length keeps the copy inside both files: one that grew from 100 bytes to
            // 120 gives a copy of 100, which leaves the last 20 uncovered.
            copies.push_back(
                { static_cast<std::uint64_t>(now.offset), static_cast<std::uint64_t>(was.offset),
                    static_cast<std::uint64_t>(std::min(was.size, now.size)) });
        };
        const std::uint32_t count = std::min(before.fileCount(), after.fileCount());
        for (std::uint32_t id = 0; id < count; ++id) {
            const FileSpan was = before.fileSpan(id);
            const FileSpan now = after.fileSpan(id);
            // Moved, or grown where it stands: either way its members shift.
            if (was.size <= 0 || now.size <= 0
                || (was.offset == now.offset && was.size == now.size))
                continue;
            // An archive laid out anew has its members shifted past the one
            // that grew: each member is copied from where it was.
            NarcArchive oldArchive(original, was);
            NarcArchive newArchive(edited, now);
            if (oldArchive.open().kind != SpanLookup::Kind::Found
                || newArchive.open().kind != SpanLookup::Kind::Found
                || oldArchive.memberCount() != newArchive.memberCount()) {
                // Members cannot be paired here, so the file is taken as one block, and only if it
                // moved. One that merely changed size where it stands adds nothing, since its
                // start would be copied from the same offset.
                if (was.offset != now.offset)
                    copy(now, was);
                continue;
            }
            for (int m = 0; m < newArchive.memberCount(); ++m) {
                const SpanLookup from = oldArchive.member(m);
                const SpanLookup to = newArchive.member(m);
                if (from.kind == SpanLookup::Kind::Found && to.kind == SpanLookup::Kind::Found
                    && from.span.size > 0 && to.span.size > 0)
                    copy(to.span, from.span);
            }
        }
        return copies;
    }

    // The new file beside its name, whole and flushed, then named.
    struct NewFile {
        RomCopy copy;
        std::unique_ptr<RomFile> file;
    };

    std::optional<Outcome> begin(
        FileSystem& files, NewFile& out, const std::string& other, bool copied = false)
    {
        if (const std::string why = out.copy.refusal(); !why.empty())
            return refused(why);
        // The part is opened for writing below, so it must not be the other input: the edited ROM
        // for make(), the patch for apply().
        if (files.sameFile(other, out.copy.part()))
            return refused(other + " would be written over");
        if (auto failure = copied ? out.copy.begin() : out.copy.beginNew())
            return failed(*failure);
        if (auto failure = files.open(out.copy.part(), FileSystem::Mode::ReadWrite, out.file))
            return failed(*failure);
        return std::nullopt;
    }

    Outcome finish(NewFile& out, std::uint64_t size)
    {
        if (auto failure = out.file->flush())
            return failed(*failure);
        if (auto failure = out.file->close())
            return failed(*failure);
        if (auto failure = out.copy.finish()) {
            Outcome o = failed(*failure);
            // A failure here does not settle whether the new file got its name, so the copy is
            // asked; the two failures above leave `written` false.
            o.written = out.copy.named();
            return o;
        }
        Outcome done;
        done.status = Status::Done;
        done.size = size;
        done.written = true;
        return done;
    }

} // namespace

Outcome RomPatch::make(FileSystem& files, const std::string& original, const std::string& edited,
    const std::string& patch, std::chrono::milliseconds lockWait)
{
    std::unique_ptr<RomFile> source;
    std::unique_ptr<RomFile> target;
    std::int64_t sourceSize = 0;
    std::int64_t targetSize = 0;
    if (auto failure = openHeld(files, original, lockWait, source, sourceSize))
        return failed(*failure);
    if (auto failure = openHeld(files, edited, lockWait, target, targetSize))
        return failed(*failure);
    NewFile out { RomCopy(files, original, patch, lockWait), nullptr };
    // begin() compares the edited ROM with the part, not with the final name, so that name needs a
    // check of its own.
    if (files.sameFile(edited, patch))
        return refused(patch + " is the edited ROM itself; give the name of a new file");
    if (auto stop = begin(files, out, edited))
        return *stop;
    AppendingSink sink(*out.file);
    BpsEncoder encoder(*source, static_cast<std::uint64_t>(sourceSize), *target,
        static_cast<std::uint64_t>(targetSize), sink);
    if (auto failure = encoder.encode(movedFiles(*source, sourceSize, *target, targetSize)))
        return failed(*failure);
    return finish(out, encoder.patchSize());
}

Outcome RomPatch::apply(FileSystem& files, const std::string& rom, const std::string& patch,
    const std::string& output, std::chrono::milliseconds lockWait)
{
    std::unique_ptr<RomFile> source;
    std::int64_t sourceSize = 0;
    if (auto failure = openHeld(files, rom, lockWait, source, sourceSize))
        return failed(*failure);
    std::unique_ptr<RomFile> patchFile;
    if (auto failure = files.open(patch, FileSystem::Mode::Read, patchFile))
        return failed(*failure);
    std::int64_t patchSize = 0;
    if (auto failure = patchFile->size(patchSize))
        return failed(*failure);
    BpsDecoder decoder(*source, static_cast<std::uint64_t>(sourceSize), *patchFile,
        static_cast<std::uint64_t>(patchSize));
    // Checked before the output is begun, so a patch that does not fit is turned away with no part
    // file started. An error held by the decoder means a file failed; without one the patch itself
    // is refused, and problem() gives the words.
    if (decoder.check() != BpsDecoder::Status::Ok)
        return decoder.error() ? failed(*decoder.error()) : refused(decoder.problem());

    // The new file starts as a copy of the ROM (blocks shared or streamed,
    // holes kept), so that what the patch leaves as it was is not written
    // again; the target's CRC-32 is still taken over every byte of it.
    NewFile out { RomCopy(files, rom, output, lockWait), nullptr };
    if (files.sameFile(patch, output))
        return refused(output + " is the patch itself; give the name of a new file");
    if (auto stop = begin(files, out, patch, true))
        return *stop;
    // The part has the ROM's length so far; it is cut or extended to the target's before the
    // decoder writes into it.
    if (auto failure = out.file->resize(static_cast<std::int64_t>(decoder.targetSize())))
        return failed(*failure);
    // Returning here skips finish(), so a result that fails its check is not given the output's
    // name.
    if (decoder.apply(*out.file, true) != BpsDecoder::Status::Ok)
        return decoder.error() ? failed(*decoder.error()) : refused(decoder.problem());
    return finish(out, decoder.targetSize());
}

} // namespace quendle
