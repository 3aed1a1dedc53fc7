// ours
#include "PatchTarget.h"
#include "BpsDecoder.h"
#include "BpsEncoder.h"
#include "Checksum.h"
#include "FuzzInput.h"
#include "MemoryRomFile.h"
#include "MemorySink.h"

// std
#include <vector>

namespace quendle {

namespace {

    using Bytes = std::vector<std::uint8_t>;
    // The target's size comes from the patch, so a few bytes can ask for a huge file; larger
    // targets are dropped before the buffer for them is made.
    constexpr std::uint64_t kLargestTarget = 1 << 16;

    // Lowest byte first: 0x12345678 is stored as 78 56 34 12. The four bytes must already exist,
    // as nothing is resized.
    void putU32(Bytes& bytes, std::size_t at, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }

    // A failure of a file in memory can only be a run outside it.
    std::string outOfBounds(const BpsDecoder& decoder, const char* step)
    {
        // A patch that is merely refused sets no error and gives an empty report, so refusals do
        // not count as findings.
        if (decoder.error())
            return std::string(step) + " reached outside a file: " + decoder.error()->description
                + "\n";
        return {};
    }

} // namespace

std::string PatchTarget::run(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const unsigned mode = in.u8();
    const std::size_t sourceLength = in.below16(4096);
    const std::uint8_t seed = in.u8();
    Bytes patch;
    while (!in.empty())
        patch.push_back(in.u8());
    Bytes source(sourceLength);
    // The shifted term changes every 32 bytes, which keeps the pattern from repeating every 256.
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<std::uint8_t>((i * 7 + seed) ^ (i >> 5));
    // The last 12 bytes of a BPS patch are the CRCs of source, target and patch. The source's goes
    // in first, because the patch's covers everything before its own four bytes. In a patch of 20
    // bytes they land at 8 and 16; the target's at 12 stays as given.
    if ((mode & 1) && patch.size() >= 12) {
        const std::size_t end = patch.size() - 12;
        putU32(patch, end, Checksum::crc32(source.data(), source.size()));
        putU32(patch, end + 8, Checksum::crc32(patch.data(), patch.size() - 4));
    }

    MemoryRomFile sourceFile(source);
    MemoryRomFile patchFile(patch);
    BpsDecoder decoder(sourceFile, source.size(), patchFile, patch.size());
    const BpsDecoder::Status checked = decoder.check();
    // The target size is looked at only after the check has passed.
    if (checked != BpsDecoder::Status::Ok || decoder.targetSize() > kLargestTarget)
        return outOfBounds(decoder, "the check");
    MemoryRomFile targetFile(Bytes(decoder.targetSize(), 0));
    const BpsDecoder::Status applied = decoder.apply(targetFile);
    std::string report = outOfBounds(decoder, "applying");
    if (!report.empty() || applied != BpsDecoder::Status::Ok)
        return report;
    if (source != sourceFile.bytes() || patch != patchFile.bytes())
        return "applying wrote into the source or the patch\n";

    // Into a copy of the source, writing only what changes: the same file.
    Bytes copy = source;
    // Cuts a source longer than the target and fills a shorter one with zeros, so both files
    // compared below have the same length.
    copy.resize(targetFile.bytes().size(), 0);
    MemoryRomFile copied(copy);
    BpsDecoder again(sourceFile, source.size(), patchFile, patch.size());
    if (again.check() != BpsDecoder::Status::Ok
        || again.apply(copied, true) != BpsDecoder::Status::Ok
        || copied.bytes() != targetFile.bytes())
        return "applied into a copy of the source, the patch makes another file\n";

    // What was made, made into a patch again, makes it again.
    MemoryRomFile remadeSource(targetFile.bytes());
    MemorySink sink;
    // The first target now serves as the encoder's target, with the same source as before.
    BpsEncoder encoder(sourceFile, source.size(), remadeSource, remadeSource.bytes().size(), sink);
    if (encoder.encode())
        return "the encoder failed on files in memory\n";
    MemoryRomFile repatch(sink.bytes);
    BpsDecoder redo(sourceFile, source.size(), repatch, sink.bytes.size());
    MemoryRomFile remade(Bytes(targetFile.bytes().size(), 0));
    // Each decoder is checked before it applies; the || chain stops at the first step that fails.
    if (redo.check() != BpsDecoder::Status::Ok || redo.apply(remade) != BpsDecoder::Status::Ok
        || remade.bytes() != targetFile.bytes())
        return "the encoder's patch of a patched file does not make it again: " + redo.problem()
            + "\n";
    return {};
}

} // namespace quendle
