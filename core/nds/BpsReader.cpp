// ours
#include "BpsReader.h"
#include "LittleEndian.h"

// std
#include <algorithm>
#include <cstring>

namespace quendle {

namespace {

    // Decodes a patch into checked actions, pulling header fields and action numbers through one
    // sliding window. open() has to succeed before next() is called, as it sets the limits that
    // byte() and next() measure against. Both share at_, the place in the patch, which byte()
    // moves by one and next() moves over whole runs of literal bytes. No target data is produced
    // here: an action only says where its bytes lie. After a false return, problem_, error_ or
    // done_ tells which way the reading ended.
    constexpr std::size_t kWindow = 64 * 1024;

} // namespace

BpsReader::BpsReader(RomFile& patch, std::uint64_t size)
    : patch_(patch)
    , size_(size)
{
}

bool BpsReader::fail(std::string problem)
{
    problem_ = std::move(problem);
    return false;
}

bool BpsReader::byte(std::uint8_t& out)
{
    if (at_ >= actionsEnd_)
        return fail("the patch ends in the middle of an action");
    // next() can move at_ past literal bytes without reading them, so the window is refilled from
    // wherever at_ now stands. It may take in footer bytes too, but the check against actionsEnd_
    // keeps them from being handed out.
    if (at_ < windowAt_ || at_ >= windowAt_ + window_.size()) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, size_ - at_));
        window_.resize(n);
        if (auto failure = patch_.read(static_cast<std::int64_t>(at_), window_.data(), n)) {
            error_ = std::move(failure);
            return false;
        }
        windowAt_ = at_;
    }
    out = window_[static_cast<std::size_t>(at_ - windowAt_)];
    ++at_;
    return true;
}

// The format's numbers: seven bits a byte, the last byte marked, each byte
// after the first counting one more than it says so no number has two forms.
bool BpsReader::number(std::uint64_t& out)
{
    std::uint64_t value = 0;
    std::uint64_t shift = 1;
    for (int i = 0; i < 10; ++i) {
        std::uint8_t x = 0;
        if (!byte(x))
            return false;
        // Bytes 0x48 0x80 give 200: 72 from the first, then 128 added for going on, then 0 from
        // the marked last byte. Dividing the part by shift again shows whether the product
        // wrapped.
        const std::uint64_t part = (x & 0x7F) * shift;
        if (part / shift != (x & 0x7Fu) || value > UINT64_MAX - part)
            return fail("the patch holds a number too large for any file");
        value += part;
        if (x & 0x80) {
            out = value;
            return true;
        }
        if (shift > (UINT64_MAX >> 7))
            return fail("the patch holds a number too large for any file");
        shift <<= 7;
        if (value > UINT64_MAX - shift)
            return fail("the patch holds a number too large for any file");
        value += shift;
    }
    return fail("the patch holds a number too large for any file");
}

bool BpsReader::open()
{
    // Three is one byte for each of the header's numbers, the least they can take. This also keeps
    // size_ - kFooterSize from wrapping below.
    if (size_ < sizeof kMagic + 3 + kFooterSize)
        return fail("the file is too short to be a BPS patch");
    std::uint8_t head[4] {};
    if (auto failure = patch_.read(0, head, sizeof head)) {
        error_ = std::move(failure);
        return false;
    }
    if (std::memcmp(head, kMagic, sizeof kMagic) != 0)
        return fail("the file is not a BPS patch (it does not begin with \"BPS1\")");
    std::uint8_t tail[kFooterSize] {};
    if (auto failure
        = patch_.read(static_cast<std::int64_t>(size_ - kFooterSize), tail, sizeof tail)) {
        error_ = std::move(failure);
        return false;
    }
    footer_ = { LittleEndian::u32(tail), LittleEndian::u32(tail + 4), LittleEndian::u32(tail + 8) };
    // Both limits must stand before the first number(), since byte() refuses whatever lies at or
    // past actionsEnd_.
    at_ = sizeof kMagic;
    actionsEnd_ = size_ - kFooterSize;
    std::uint64_t metadataSize = 0;
    if (!number(sourceSize_) || !number(targetSize_) || !number(metadataSize))
        return false;
    if (sourceSize_ > kLargestFile || targetSize_ > kLargestFile)
        return fail("the patch claims a file larger than any ROM");
    // Checked before the resize, so a false size can't ask for more than kLargestMetadata bytes.
    if (metadataSize > kLargestMetadata || metadataSize > actionsEnd_ - at_)
        return fail("the patch's metadata runs past its end");
    metadata_.resize(static_cast<std::size_t>(metadataSize));
    for (char& c : metadata_) {
        std::uint8_t x = 0;
        if (!byte(x))
            return false;
        c = static_cast<char>(x);
    }
    // A patch for an empty target may hold no action at all, and is then done without a call to
    // next().
    done_ = targetSize_ == 0 && at_ == actionsEnd_;
    return true;
}

bool BpsReader::next(Action& action)
{
    // The call that gives the last action still returns true; only the call after it sets done_,
    // and only if no action bytes are left over.
    if (written_ == targetSize_) {
        if (at_ != actionsEnd_)
            return fail("the patch goes on after its target is whole");
        done_ = true;
        return false;
    }
    std::uint64_t data = 0;
    if (!number(data))
        return false;
    action = {};
    // The low two bits are the kind and the rest is the length less one, so no action is empty: 13
    // is kind 1, TargetRead, with length 4.
    action.kind = static_cast<Kind>(data & 3);
    action.length = (data >> 2) + 1;
    action.to = written_;
    if (action.length > targetSize_ - written_)
        return fail("an action of the patch runs past the end of its target");
    // An offset counts from where the last copy of the same kind ended, its lowest bit being the
    // sign: from 100, a raw 41 goes back 20 to 80 and a raw 40 goes on to 120. It may land right
    // on the limit, which the checks after each call then refuse.
    const auto signedOffset = [&](std::uint64_t& relative, std::uint64_t limit) {
        std::uint64_t raw = 0;
        if (!number(raw))
            return false;
        const std::uint64_t magnitude = raw >> 1;
        if (raw & 1) {
            if (magnitude > relative)
                return fail("a copy of the patch starts before the beginning of its file");
            relative -= magnitude;
        } else {
            if (magnitude > limit || relative > limit - magnitude)
                return fail("a copy of the patch starts past the end of its file");
            relative += magnitude;
        }
        return true;
    };
    switch (action.kind) {
    case Kind::SourceRead:
        if (written_ > sourceSize_ || action.length > sourceSize_ - written_)
            return fail("a read of the patch's source runs past the end of the source");
        action.from = written_;
        break;
    case Kind::TargetRead:
        if (action.length > actionsEnd_ - at_)
            return fail("the patch ends in the middle of the bytes of an action");
        // The bytes are stepped over, not read: the caller fetches them from the patch at `from`.
        action.from = at_;
        at_ += action.length;
        break;
    case Kind::SourceCopy:
        if (!signedOffset(sourceRelative_, sourceSize_))
            return false;
        if (sourceRelative_ > sourceSize_ || action.length > sourceSize_ - sourceRelative_)
            return fail("a copy of the patch's source runs past the end of the source");
        action.from = sourceRelative_;
        sourceRelative_ += action.length;
        break;
    case Kind::TargetCopy:
        if (!signedOffset(targetRelative_, targetSize_))
            return false;
        // Only what is written already can be copied; the copy may then
        // run on into what it writes itself.
        if (targetRelative_ >= written_)
            return fail("a copy of the patch's target reads bytes not yet written");
        // With 10 bytes written, a copy of 5 from 9 repeats the last byte five times, so whoever
        // carries it out must copy forwards, byte after byte.
        action.from = targetRelative_;
        targetRelative_ += action.length;
        break;
    }
    written_ += action.length;
    return true;
}

} // namespace quendle
