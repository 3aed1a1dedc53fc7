// ours
#include "BpsEncoder.h"
#include "Checksum.h"

// std
#include <algorithm>
#include <cstring>

namespace quendle {

namespace {

    // Builds a BPS patch by walking the target in chunks of this size beside the source's bytes at
    // the same place. encode() hands stretches covered by a known move to sourceCopy() and the
    // rest to plain(), which picks between source reads, repeats and literal bytes. Neighbouring
    // runs of one kind are gathered in the pending fields, and settle() turns them into one action
    // in buffer_. From there emit() passes the bytes to the sink and counts them in the patch's
    // CRC-32. at_ is the target position reached, gathered bytes included.
    constexpr std::uint64_t kChunk = 1 << 20;
    // The step in which plain() compares target and source with one memcmp instead of byte by
    // byte.
    constexpr std::size_t kBlock = 4096;
    // Bounds the memory literal_ takes; a longer literal is split into several actions.
    constexpr std::size_t kLiteralMost = 1 << 16;
    // A threshold and not a cap: buffer_ is looked at only after a whole action, so it can pass
    // this by that action's size.
    constexpr std::size_t kFlushAt = 1 << 16;
    // Shorter runs cost more as actions of their own than as bytes.
    constexpr std::size_t kShortestRead = 8;
    // Higher than for a read, since a repeat ends the gathered run and takes a literal byte plus
    // an action with an offset.
    constexpr std::size_t kShortestRepeat = 32;

    // Low byte first: 0x11223344 goes out as 44 33 22 11.
    void putU32(std::vector<std::uint8_t>& out, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }

} // namespace

BpsEncoder::BpsEncoder(RomFile& source, std::uint64_t sourceSize, RomFile& target,
    std::uint64_t targetSize, ByteSink& out)
    : source_(source)
    , sourceSize_(sourceSize)
    , target_(target)
    , targetSize_(targetSize)
    , out_(out)
{
}

// Seven bits a byte, lowest first, with the high bit marking the last byte. 127 is FF; 300 gives
// 2C, leaves 2, and after the decrement ends with 81.
void BpsEncoder::number(std::uint64_t value)
{
    for (;;) {
        const auto x = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
        if (value == 0) {
            buffer_.push_back(static_cast<std::uint8_t>(0x80 | x));
            return;
        }
        buffer_.push_back(x);
        // A further byte already says that the rest is at least 1, so one is taken off; each value
        // then has a single encoding. 128 becomes 00 80.
        --value;
    }
}

// The kind takes the low two bits and the length less one the rest, so `length` must be at least
// 1: 0 would wrap around.
void BpsEncoder::action(BpsReader::Kind kind, std::uint64_t length)
{
    number(((length - 1) << 2) | static_cast<std::uint64_t>(kind));
}

// Writes the distance from where the last copy of this kind ended, with the sign in the lowest
// bit: from 100 to 130 is 60, from 130 back to 100 is 61. The caller then moves `relativeTo`
// itself.
void BpsEncoder::relative(std::uint64_t offset, std::uint64_t& relativeTo)
{
    if (offset >= relativeTo)
        number((offset - relativeTo) << 1);
    else
        number(((relativeTo - offset) << 1) | 1);
}

// Every byte of the patch goes through here in order, which is what keeps patchCrc_ right. `bytes`
// is emptied even when the write fails.
BpsEncoder::Result BpsEncoder::emit(std::vector<std::uint8_t>& bytes)
{
    patchCrc_ = Checksum::crc32(bytes.data(), bytes.size(), patchCrc_);
    written_ += bytes.size();
    auto failed = out_.write(bytes.data(), bytes.size());
    bytes.clear();
    return failed;
}

BpsEncoder::Result BpsEncoder::flush(bool all)
{
    if (buffer_.size() < kFlushAt && !all)
        return std::nullopt;
    return emit(buffer_);
}

// Writes the action being gathered.
BpsEncoder::Result BpsEncoder::settle()
{
    switch (pending_) {
    case Pending::None:
        return std::nullopt;
    case Pending::SourceRead:
        action(BpsReader::Kind::SourceRead, pendingLength_);
        break;
    case Pending::TargetRead:
        // Literals are counted by literal_ itself; pendingLength_ stays 0 for them.
        action(BpsReader::Kind::TargetRead, literal_.size());
        buffer_.insert(buffer_.end(), literal_.begin(), literal_.end());
        literal_.clear();
        break;
    case Pending::SourceCopy:
        action(BpsReader::Kind::SourceCopy, pendingLength_);
        relative(pendingFrom_, sourceRelative_);
        // The next SourceCopy is written relative to the end of this one, so a run that carries
        // straight on would have distance 0.
        sourceRelative_ = pendingFrom_ + pendingLength_;
        break;
    }
    pending_ = Pending::None;
    // sourceRead() and sourceCopy() add to this length, so a leftover would lengthen the next
    // action.
    pendingLength_ = 0;
    return flush();
}

// Needs no offset: such an action reads the source at the target's own position, so runs that
// follow each other always join, also across chunks.
BpsEncoder::Result BpsEncoder::sourceRead(std::uint64_t length)
{
    if (pending_ != Pending::SourceRead) {
        if (auto failed = settle())
            return failed;
        pending_ = Pending::SourceRead;
    }
    pendingLength_ += length;
    at_ += length;
    return std::nullopt;
}

BpsEncoder::Result BpsEncoder::literal(const std::uint8_t* data, std::size_t count)
{
    while (count > 0) {
        // A full literal_ is settled as well, so 70000 bytes become actions of 65536 and 4464.
        if (pending_ != Pending::TargetRead || literal_.size() >= kLiteralMost) {
            if (auto failed = settle())
                return failed;
            pending_ = Pending::TargetRead;
        }
        const std::size_t n = std::min(count, kLiteralMost - literal_.size());
        literal_.insert(literal_.end(), data, data + n);
        data += n;
        count -= n;
        at_ += n;
    }
    return std::nullopt;
}

BpsEncoder::Result BpsEncoder::sourceCopy(std::uint64_t from, std::uint64_t length)
{
    // Joins only a run that carries on in the source where the gathered one ends; any other needs
    // an offset of its own.
    if (pending_ != Pending::SourceCopy || pendingFrom_ + pendingLength_ != from) {
        if (auto failed = settle())
            return failed;
        pending_ = Pending::SourceCopy;
        pendingFrom_ = from;
    }
    pendingLength_ += length;
    at_ += length;
    return std::nullopt;
}

// Written at once, never gathered. The pending action must be settled first, since its bytes come
// earlier in the target and `from` may point into them.
BpsEncoder::Result BpsEncoder::targetCopy(std::uint64_t from, std::uint64_t length)
{
    if (auto failed = settle())
        return failed;
    action(BpsReader::Kind::TargetCopy, length);
    relative(from, targetRelative_);
    targetRelative_ = from + length;
    at_ += length;
    return flush();
}

// Target bytes against the source's at the same place (`sourceCount` of
// them exist): equal runs are read from the source, runs of one byte
// repeated, the rest written out.
BpsEncoder::Result BpsEncoder::plain(const std::uint8_t* target, const std::uint8_t* source,
    std::size_t sourceCount, std::size_t count)
{
    std::size_t i = 0;
    while (i < count) {
        // Whole equal blocks at once: most of two ROMs is the same.
        if (i % kBlock == 0 && i + kBlock <= sourceCount && i + kBlock <= count
            && std::memcmp(target + i, source + i, kBlock) == 0) {
            // Blocks that follow each other grow the same pending action, so a long equal stretch
            // costs a few bytes in the patch.
            if (auto failed = sourceRead(kBlock))
                return failed;
            i += kBlock;
            continue;
        }
        std::size_t equal = 0;
        while (
            i + equal < count && i + equal < sourceCount && target[i + equal] == source[i + equal])
            ++equal;
        // A short run is worth taking when a source read is already pending: it only makes that
        // one longer.
        if (equal >= kShortestRead || (equal > 0 && pending_ == Pending::SourceRead)) {
            if (auto failed = sourceRead(equal))
                return failed;
            i += equal;
            continue;
        }
        std::size_t same = 1;
        while (i + same < count && target[i + same] == target[i])
            ++same;
        // One literal byte and a copy that starts on it: 100 equal bytes become a literal of 1 and
        // a TargetCopy of 99 from at_ - 1, which overlaps what it writes.
        if (same >= kShortestRepeat) {
            if (auto failed = literal(target + i, 1))
                return failed;
            if (auto failed = targetCopy(at_ - 1, same - 1))
                return failed;
            i += same;
            continue;
        }
        // An equal run too short for its own action goes out as literal bytes in one go; with
        // none, one byte goes, so the loop always moves on.
        const std::size_t n = std::max<std::size_t>(equal, 1);
        if (auto failed = literal(target + i, n))
            return failed;
        i += n;
    }
    return std::nullopt;
}

BpsEncoder::Result BpsEncoder::encode(std::vector<Copy> moved)
{
    // Copies inside both files, in target order, none overlapping another.
    std::sort(moved.begin(), moved.end(),
        [](const Copy& a, const Copy& b) { return a.target < b.target; });
    std::vector<Copy> copies;
    for (const Copy& c : moved) {
        // Lengths are compared with the room left, as target + length could overflow. A dropped
        // entry costs only patch size, because plain() then covers its bytes.
        if (c.length == 0 || c.target > targetSize_ || c.length > targetSize_ - c.target
            || c.source > sourceSize_ || c.length > sourceSize_ - c.source
            || (!copies.empty() && copies.back().target + copies.back().length > c.target))
            continue;
        copies.push_back(c);
    }

    // Only buffer_ starts over here; at_, patchCrc_ and the relative offsets carry on, so one
    // encoder makes one patch.
    buffer_.assign(BpsReader::kMagic, BpsReader::kMagic + sizeof BpsReader::kMagic);
    number(sourceSize_);
    number(targetSize_);
    number(0); // no metadata

    std::uint32_t sourceCrc = 0;
    std::uint32_t targetCrc = 0;
    std::vector<std::uint8_t> target;
    std::vector<std::uint8_t> source;
    std::vector<std::uint8_t> moving;
    auto copy = copies.begin();
    for (std::uint64_t at = 0; at < targetSize_;) {
        const auto n = static_cast<std::size_t>(std::min(kChunk, targetSize_ - at));
        target.resize(n);
        if (auto failed = target_.read(static_cast<std::int64_t>(at), target.data(), n))
            return failed;
        targetCrc = Checksum::crc32(target.data(), n, targetCrc);
        // How much of the source lies beside this chunk: 0 past its end. With a source of 1500000
        // bytes, a full second chunk at 1048576 has 451424.
        const auto s = static_cast<std::size_t>(
            at < sourceSize_ ? std::min<std::uint64_t>(n, sourceSize_ - at) : 0);
        source.resize(s);
        if (s > 0) {
            if (auto failed = source_.read(static_cast<std::int64_t>(at), source.data(), s))
                return failed;
            sourceCrc = Checksum::crc32(source.data(), s, sourceCrc);
        }
        // The chunk in pieces: inside a moved file, or plain.
        for (std::size_t i = 0; i < n;) {
            const std::uint64_t here = at + i;
            // Copies are sorted and do not overlap, so the iterator only moves forward; one that
            // spans chunks stays current for the next.
            while (copy != copies.end() && copy->target + copy->length <= here)
                ++copy;
            if (copy != copies.end() && copy->target <= here) {
                const auto m = static_cast<std::size_t>(
                    std::min<std::uint64_t>(n - i, copy->target + copy->length - here));
                // For a copy from source 5000 to target 9000, `here` at 9100 reads from 5100.
                const std::uint64_t from = copy->source + (here - copy->target);
                moving.resize(m);
                // These bytes stay out of sourceCrc, which has to see the source once and in
                // order.
                if (auto failed = source_.read(static_cast<std::int64_t>(from), moving.data(), m))
                    return failed;
                std::size_t k = 0;
                while (k < m) {
                    std::size_t same = 0;
                    while (k + same < m && moving[k + same] == target[i + k + same])
                        ++same;
                    if (same > 0) {
                        if (auto failed = sourceCopy(from + k, same))
                            return failed;
                        k += same;
                        continue;
                    }
                    // Where the moved file differs, the bytes at the same place
                    // may still be the source's.
                    std::size_t differ = 0;
                    while (k + differ < m && moving[k + differ] != target[i + k + differ])
                        ++differ;
                    // This `from` is a place in the chunk, unlike the source offset of the same
                    // name outside. `count` is cut to the source bytes held there, and the pointer
                    // below stops at their end.
                    const std::size_t from = i + k;
                    const std::size_t count = from < s ? std::min(s, from + differ) - from : 0;
                    if (auto failed = plain(
                            target.data() + from, source.data() + std::min(from, s), count, differ))
                        return failed;
                    k += differ;
                }
                i += m;
                continue;
            }
            // Plain bytes run up to the next copy or the chunk's end. That copy starts after
            // `here`, so the subtraction cannot wrap.
            const std::size_t end = copy != copies.end()
                ? static_cast<std::size_t>(std::min<std::uint64_t>(n, copy->target - at))
                : n;
            const std::size_t sourceCount = i < s ? std::min(s, end) - i : 0;
            if (auto failed
                = plain(target.data() + i, source.data() + std::min(i, s), sourceCount, end - i))
                return failed;
            i = end;
        }
        at += n;
    }
    // The source's CRC-32 covers all of it, also past the target's end.
    for (std::uint64_t at = targetSize_; at < sourceSize_;) {
        const auto n = static_cast<std::size_t>(std::min(kChunk, sourceSize_ - at));
        source.resize(n);
        if (auto failed = source_.read(static_cast<std::int64_t>(at), source.data(), n))
            return failed;
        sourceCrc = Checksum::crc32(source.data(), n, sourceCrc);
        at += n;
    }
    // The last gathered action has to reach buffer_ before the footer does.
    if (auto failed = settle())
        return failed;
    putU32(buffer_, sourceCrc);
    putU32(buffer_, targetCrc);
    if (auto failed = emit(buffer_))
        return failed;
    // Taken before the last emit(), which runs the patch's own CRC-32 bytes into patchCrc_ as
    // well; the value stored must cover only what comes before them.
    footer_ = { sourceCrc, targetCrc, patchCrc_ };
    putU32(buffer_, patchCrc_);
    return emit(buffer_);
}

} // namespace quendle
