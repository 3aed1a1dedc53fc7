// ours
#include "BpsDecoder.h"
#include "Checksum.h"

// std
#include <algorithm>
#include <vector>

namespace quendle {

namespace {

    // Applies a BPS patch in two steps: check() opens the reader and compares the patch and the
    // source with their CRC-32s, then apply() takes the reader's actions one by one and builds the
    // target. The helpers copy(), crcFrom() and repeat() carry on one running targetCrc_, so bytes
    // must pass through them in target order. A failed read or write ends up in error_ and a
    // refusal in problem_; the Status tells which to look at. No buffer grows past kChunk, 1 MiB.
    constexpr std::uint64_t kChunk = 1 << 20;

    // Fills the digits from the last one back, four bits a step, so leading zeros stay: 0x1A2B
    // gives 00001A2B.
    std::string crcText(std::uint32_t crc)
    {
        static const char digits[] = "0123456789ABCDEF";
        std::string text(8, '0');
        for (int i = 7; i >= 0; --i, crc >>= 4)
            text[static_cast<std::size_t>(i)] = digits[crc & 15];
        return text;
    }

} // namespace

BpsDecoder::BpsDecoder(
    RomFile& source, std::uint64_t sourceSize, RomFile& patch, std::uint64_t patchSize)
    : source_(source)
    , sourceSize_(sourceSize)
    , patch_(patch)
    , patchSize_(patchSize)
    , reader_(patch, patchSize)
{
}

BpsDecoder::Status BpsDecoder::refuse(std::string problem)
{
    problem_ = std::move(problem);
    return Status::Refused;
}

BpsDecoder::Status BpsDecoder::failure(FileError error)
{
    error_ = std::move(error);
    return Status::Failed;
}

// A failed read goes first: only when the reader holds no error is its stop put down to the
// patch's contents.
BpsDecoder::Status BpsDecoder::fromReader()
{
    if (reader_.error())
        return failure(*reader_.error());
    return refuse(reader_.problem());
}

// Starts `crc` at 0 and chains each chunk into it, so the result equals one pass over the whole
// run. Size 0 reads nothing and gives 0; after a failed read `crc` covers only the chunks before
// it.
std::optional<FileError> BpsDecoder::crcOf(RomFile& file, std::uint64_t size, std::uint32_t& crc)
{
    std::vector<std::uint8_t> chunk;
    crc = 0;
    for (std::uint64_t at = 0; at < size;) {
        const auto n = static_cast<std::size_t>(std::min(kChunk, size - at));
        chunk.resize(n);
        if (auto failed = file.read(static_cast<std::int64_t>(at), chunk.data(), n))
            return failed;
        crc = Checksum::crc32(chunk.data(), n, crc);
        at += n;
    }
    return std::nullopt;
}

BpsDecoder::Status BpsDecoder::check()
{
    if (!reader_.open())
        return fromReader();
    std::uint32_t patchCrc = 0;
    // The last four bytes hold this very CRC-32 and so are not covered by it. The patch comes
    // before the source, so that a damaged footer is not reported as a wrong source.
    if (auto failed = crcOf(patch_, patchSize_ - 4, patchCrc))
        return failure(*failed);
    if (patchCrc != reader_.footer().patch)
        return refuse("the patch is damaged: its CRC32 is " + crcText(patchCrc) + ", and it says "
            + crcText(reader_.footer().patch));
    // Runs even when the sizes already differ, because the refusal below names the CRC-32 found as
    // well.
    if (auto failed = crcOf(source_, sourceSize_, sourceCrc_))
        return failure(*failed);
    if (reader_.sourceSize() != sourceSize_ || sourceCrc_ != reader_.footer().source)
        return refuse("the patch is for another file: it wants a source of "
            + std::to_string(reader_.sourceSize()) + " bytes with CRC32 "
            + crcText(reader_.footer().source) + ", and this one has " + std::to_string(sourceSize_)
            + " bytes with CRC32 " + crcText(sourceCrc_));
    checked_ = true;
    return Status::Ok;
}

// Counts a chunk in targetCrc_ only once it is written. `from` and `target` may be the same file,
// as repeat() uses it, if the read starts at least one chunk or the whole length before the write.
std::optional<FileError> BpsDecoder::copy(
    RomFile& from, std::uint64_t at, RomFile& target, std::uint64_t to, std::uint64_t length)
{
    std::vector<std::uint8_t> chunk;
    for (std::uint64_t done = 0; done < length;) {
        const auto n = static_cast<std::size_t>(std::min(kChunk, length - done));
        chunk.resize(n);
        if (auto failed = from.read(static_cast<std::int64_t>(at + done), chunk.data(), n))
            return failed;
        if (auto failed = target.write(static_cast<std::int64_t>(to + done), chunk.data(), n))
            return failed;
        targetCrc_ = Checksum::crc32(chunk.data(), n, targetCrc_);
        done += n;
    }
    return std::nullopt;
}

// Goes on from the current targetCrc_, where crcOf() starts anew: these bytes are one more run of
// the target, already in place.
std::optional<FileError> BpsDecoder::crcFrom(RomFile& file, std::uint64_t at, std::uint64_t length)
{
    std::vector<std::uint8_t> chunk;
    for (std::uint64_t done = 0; done < length;) {
        const auto n = static_cast<std::size_t>(std::min(kChunk, length - done));
        chunk.resize(n);
        if (auto failed = file.read(static_cast<std::int64_t>(at + done), chunk.data(), n))
            return failed;
        targetCrc_ = Checksum::crc32(chunk.data(), n, targetCrc_);
        done += n;
    }
    return std::nullopt;
}

// A copy from the target that runs into what it writes repeats the bytes
// between its start and the write: they are read once and laid out again.
std::optional<FileError> BpsDecoder::repeat(
    RomFile& target, std::uint64_t from, std::uint64_t to, std::uint64_t length)
{
    // `from` must lie before `to`: the distance is the pattern's length and the divisor below.
    const std::uint64_t distance = to - from;
    // In both cases no chunk of copy() is longer than the distance, so each read finds bytes that
    // are already written.
    if (distance >= length || distance >= kChunk)
        return copy(target, from, target, to, length);
    std::vector<std::uint8_t> pattern(static_cast<std::size_t>(distance));
    if (auto failed = target.read(static_cast<std::int64_t>(from), pattern.data(), pattern.size()))
        return failed;
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min(kChunk, length)));
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = pattern[i % pattern.size()];
    for (std::uint64_t done = 0; done < length;) {
        // Each chunk starts where the pattern does: chunks are whole patterns.
        const std::uint64_t whole = chunk.size() - chunk.size() % pattern.size();
        // With distance 3 and length 10 the chunk has 10 bytes and `whole` is 9: the writes are 9
        // bytes and then 1, both starting on the pattern's first byte.
        const auto n = static_cast<std::size_t>(std::min(whole, length - done));
        if (auto failed = target.write(static_cast<std::int64_t>(to + done), chunk.data(), n))
            return failed;
        targetCrc_ = Checksum::crc32(chunk.data(), n, targetCrc_);
        done += n;
    }
    return std::nullopt;
}

BpsDecoder::Status BpsDecoder::apply(RomFile& target, bool holdsSource)
{
    if (!checked_)
        return refuse("the patch was not checked");
    targetCrc_ = 0;
    BpsReader::Action action;
    while (reader_.next(action)) {
        std::optional<FileError> failed;
        switch (action.kind) {
        case BpsReader::Kind::SourceRead:
            // What is there is checked, not trusted: it counts in the CRC-32.
            failed = holdsSource ? crcFrom(target, action.to, action.length)
                                 : copy(source_, action.from, target, action.to, action.length);
            break;
        case BpsReader::Kind::SourceCopy:
            failed = copy(source_, action.from, target, action.to, action.length);
            break;
        case BpsReader::Kind::TargetRead:
            // The new bytes lie in the patch itself, and `from` is their offset in that file.
            failed = copy(patch_, action.from, target, action.to, action.length);
            break;
        case BpsReader::Kind::TargetCopy:
            failed = repeat(target, action.from, action.to, action.length);
            break;
        }
        if (failed)
            return failure(*failed);
    }
    // next() gives false at the end as well as on a problem; done() tells the two apart.
    if (!reader_.done())
        return fromReader();
    // The target is fully written by now, so after this refusal it is up to the caller to discard
    // it.
    if (targetCrc_ != reader_.footer().target)
        return refuse("the patched file is not the one the patch makes: its CRC32 is "
            + crcText(targetCrc_) + ", and the patch says " + crcText(reader_.footer().target));
    return Status::Ok;
}

} // namespace quendle
