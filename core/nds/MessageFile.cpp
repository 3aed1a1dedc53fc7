// ours
#include "MessageFile.h"
#include "ByteReader.h"
#include "LittleEndian.h"

// std
#include <algorithm>
#include <numeric>

namespace quendle {

namespace {

    using Bytes = std::vector<std::uint8_t>;

    // Entry `number` (1-based) is XORed with this in both halves.
    std::uint32_t entryMask(std::size_t number, std::uint16_t key)
    {
        // Only the low 16 bits of the product count: number 2 with key 3 gives 765 * 6 = 0x11EE,
        // so the mask is 0x11EE11EE.
        const auto k = static_cast<std::uint32_t>((765u * number * key) & 0xFFFF);
        return k | (k << 16);
    }

    std::uint16_t textKey(std::size_t number)
    {
        // The text's starting key depends on its 1-based number alone, not on the file's key: text
        // 1 starts at 596947 & 0xFFFF = 0x1BD3.
        return static_cast<std::uint16_t>((number * 596947u) & 0xFFFF);
    }

    // Added to the key after each 16-bit unit, wrapping at 16 bits; text 1 goes from 0x1BD3 to
    // 0x6510.
    constexpr std::uint16_t kTextKeyStep = 18749;

    std::uint64_t tableEnd(std::uint64_t count)
    {
        // Also gives where an entry starts, when passed the number of entries before it: entry 1
        // is at tableEnd(0) = 4, and a table of 3 ends at 28.
        return MessageFile::kHeaderSize + MessageFile::kEntrySize * count;
    }

    void writeEntry(Bytes& out, std::size_t number, std::uint16_t key, MessageFile::Entry entry)
    {
        const std::uint32_t mask = entryMask(number, key);
        // Writes through a raw pointer, so `out` must already have its full size.
        std::uint8_t* at = out.data() + tableEnd(number - 1);
        LittleEndian::put32(at, entry.offset ^ mask);
        LittleEndian::put32(at + 4, entry.length ^ mask);
    }

    // The text and its end mark, encrypted, at `offset`.
    void writeText(
        Bytes& out, std::size_t number, std::uint32_t offset, const MessageFile::Codes& text)
    {
        std::uint16_t k = textKey(number);
        std::uint8_t* at = out.data() + offset;
        // Runs one step past the text, so that the end mark is encrypted with the next key in the
        // sequence. An empty text still writes its mark.
        for (std::size_t j = 0; j <= text.size(); ++j) {
            const std::uint16_t code = j < text.size() ? text[j] : MessageFile::kEndMark;
            LittleEndian::put16(at + 2 * j, static_cast<std::uint16_t>(code ^ k));
            k = static_cast<std::uint16_t>(k + kTextKeyStep);
        }
    }

    std::uint64_t bytesOf(const MessageFile::Codes& text) { return 2 * (text.size() + 1); }

} // namespace

// The checks build on each other: header, table size, each entry's range, overlaps, and only then
// the texts. Any failure returns none, so a caller never gets a half-read file.
std::optional<MessageFile> MessageFile::decode(
    const std::uint8_t* data, std::size_t size, std::string& problem)
{
    const std::string ofSize = " of its " + std::to_string(size) + " bytes";
    if (size < kHeaderSize) {
        problem = "The message file is " + std::to_string(size)
            + " bytes long, too short for its header.";
        return std::nullopt;
    }
    MessageFile file;
    const ByteReader in(data, size);
    // The size check above guarantees both header fields.
    const std::size_t count = *in.u16(0);
    file.key_ = *in.u16(2);
    const std::uint64_t end = tableEnd(count);
    if (end > size) {
        problem = "The message file claims " + std::to_string(count)
            + " texts, whose entries alone need " + std::to_string(end) + " bytes, more than its "
            + std::to_string(size) + ".";
        return std::nullopt;
    }

    file.entries_.reserve(count);
    for (std::size_t number = 1; number <= count; ++number) {
        const std::uint64_t at = tableEnd(number - 1);
        const std::uint32_t mask = entryMask(number, file.key_);
        // Inside the table, which was checked against the size above.
        const Entry entry { *in.u32(at) ^ mask, *in.u32(at + 4) ^ mask };
        const std::string text = "Text " + std::to_string(number) + " of the message file";
        // The text loop below reserves length - 1 units, which would wrap around for a length of
        // 0.
        if (entry.length == 0) {
            problem = text + " has no length, not even for its end mark.";
            return std::nullopt;
        }
        if (entry.offset < end) {
            problem = text + " starts at byte " + std::to_string(entry.offset)
                + ", inside the entry table, which ends at byte " + std::to_string(end) + ".";
            return std::nullopt;
        }
        // Worked out in 64 bits, because a u32 offset plus twice a u32 length can pass 32 bits and
        // would wrap to a small, plausible end.
        const std::uint64_t textEnd = entry.offset + 2 * static_cast<std::uint64_t>(entry.length);
        if (textEnd > size) {
            problem = text + " ends at byte " + std::to_string(textEnd) + ", past the end" + ofSize
                + ".";
            return std::nullopt;
        }
        file.entries_.push_back(entry);
    }

    // Refusing overlaps first keeps the decoding below within the file's size.
    const std::vector<std::size_t> order = file.fileOrder();
    // Comparing neighbours in offset order is enough: if each text starts no earlier than the one
    // before it ends, no two can overlap. Texts may touch or leave gaps, but two at the same
    // offset are refused, since each has at least one unit.
    for (std::size_t n = 1; n < order.size(); ++n) {
        const Entry& before = file.entries_[order[n - 1]];
        if (file.entries_[order[n]].offset < before.offset + 2 * std::uint64_t { before.length }) {
            const std::size_t a = order[n - 1] + 1;
            const std::size_t b = order[n] + 1;
            problem = "Texts " + std::to_string(std::min(a, b)) + " and "
                + std::to_string(std::max(a, b)) + " of the message file overlap.";
            return std::nullopt;
        }
    }

    file.texts_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Entry& entry = file.entries_[i];
        std::uint16_t k = textKey(i + 1);
        Codes& text = file.texts_[i];
        text.reserve(entry.length - 1);
        for (std::uint32_t j = 0; j < entry.length; ++j) {
            const auto code = static_cast<std::uint16_t>(
                in.u16(entry.offset + 2 * std::uint64_t { j }).value_or(0) ^ k);
            k = static_cast<std::uint16_t>(k + kTextKeyStep);
            const bool last = j + 1 == entry.length;
            // The end mark must stand in the last unit and nowhere else, so a decoded text never
            // contains 0xFFFF.
            if ((code == kEndMark) != last) {
                problem = "Text " + std::to_string(i + 1) + " of the message file "
                    + (last ? "lacks its end mark where its length says it ends."
                            : "ends before its length says.");
                return std::nullopt;
            }
            if (!last)
                text.push_back(code);
        }
    }
    // Keeps the file as it was read, since room and relaid measure against its full size, gaps and
    // tail included.
    file.bytes_.assign(data, data + size);
    return file;
}

std::vector<std::uint8_t> MessageFile::encode(
    const std::vector<Codes>& texts, std::uint16_t key, std::size_t spare)
{
    // Sizing the buffer first lets writeEntry and writeText fill it without growing it. The spare
    // bytes stay plain zeros, not encrypted.
    std::uint64_t size = tableEnd(texts.size());
    for (const Codes& text : texts)
        size += bytesOf(text);
    Bytes out(size + spare, 0);
    LittleEndian::put16(out.data(), static_cast<std::uint16_t>(texts.size()));
    LittleEndian::put16(out.data() + 2, key);
    auto offset = static_cast<std::uint32_t>(tableEnd(texts.size()));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const Entry entry { offset, static_cast<std::uint32_t>(texts[i].size() + 1) };
        writeEntry(out, i + 1, key, entry);
        writeText(out, i + 1, offset, texts[i]);
        // Advances by the same amount bytesOf counted: a text of 2 codes has length 3 and takes 6
        // bytes.
        offset += 2 * entry.length;
    }
    return out;
}

std::vector<std::size_t> MessageFile::fileOrder() const
{
    std::vector<std::size_t> order(entries_.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    // Sorts 0-based indexes and leaves entries_ alone, because an entry's position gives its
    // number and so its keys.
    std::stable_sort(order.begin(), order.end(),
        [&](std::size_t a, std::size_t b) { return entries_[a].offset < entries_[b].offset; });
    return order;
}

std::size_t MessageFile::room() const
{
    std::uint64_t used = tableEnd(texts_.size());
    for (const Codes& text : texts_)
        used += bytesOf(text);
    // Gaps between texts count as room too, since relaid closes them. A file of 32 bytes with one
    // text of 2 codes uses 12 + 6, leaving 14.
    return used > bytes_.size() ? 0 : static_cast<std::size_t>(bytes_.size() - used);
}

std::optional<std::vector<std::uint8_t>> MessageFile::relaid(
    const std::vector<Codes>& texts, std::size_t& overflow) const
{
    overflow = 0;
    // None with an overflow of 0 means the number of texts is wrong; none with a larger one means
    // they do not fit.
    if (texts.size() != entries_.size())
        return std::nullopt;
    // Back to back in entry order, as the games ship them: tools that read
    // each text where the one before it ends can read the file too.
    std::uint64_t need = tableEnd(texts.size());
    for (const Codes& text : texts)
        need += bytesOf(text);
    if (need > bytes_.size()) {
        overflow = static_cast<std::size_t>(need - bytes_.size());
        return std::nullopt;
    }
    // The remainder goes in as spare, so the result has exactly the size of bytes_. The key stays
    // the same too.
    return encode(texts, key_, static_cast<std::size_t>(bytes_.size() - need));
}

} // namespace quendle
