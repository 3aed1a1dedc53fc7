#pragma once

// std
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// One file of the games' message archives: u16 count, u16 key, `count`
// encrypted entries (u32 byte offset, u32 length in 16-bit units with the
// end mark), then the encrypted texts, each ending in 0xFFFF. Little-endian.
//
// Reading checks everything before it trusts a number, and its work is
// bounded by the file's size. Laying texts out again never changes the
// file's size; the texts then lie back to back in entry order right after
// the entry table, and the room left over is zeros at the end.
class MessageFile {
public:
    using Codes = std::vector<std::uint16_t>; // one text, without its end mark
    struct Entry {
        std::uint32_t offset = 0; // bytes from the file's start
        std::uint32_t length = 0; // 16-bit units, the end mark included
    };

    static constexpr std::uint16_t kEndMark = 0xFFFF;
    static constexpr std::size_t kHeaderSize = 4;
    static constexpr std::size_t kEntrySize = 8;

    // None when the bytes are not a sound message file; `problem` then says
    // what is wrong with them, in one sentence.
    static std::optional<MessageFile> decode(
        const std::uint8_t* data, std::size_t size, std::string& problem);

    // A new file holding `texts` (at most 65535) one after another in their
    // order, followed by `spare` zero bytes of room to grow into.
    static std::vector<std::uint8_t> encode(
        const std::vector<Codes>& texts, std::uint16_t key, std::size_t spare = 0);

    std::uint16_t key() const { return key_; }
    const std::vector<Codes>& texts() const { return texts_; }
    const std::vector<Entry>& entries() const { return entries_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    // The bytes of this same file, of its size, holding `texts` (one per
    // entry) back to back. None when they need more than the file's size;
    // `overflow` then says by how many bytes.
    std::optional<std::vector<std::uint8_t>> relaid(
        const std::vector<Codes>& texts, std::size_t& overflow) const;

    // Bytes left after the entry table and the texts back to back.
    std::size_t room() const;

private:
    MessageFile() = default;

    // Entries by their place in the file: indexes in the order of offsets.
    std::vector<std::size_t> fileOrder() const;

    std::vector<std::uint8_t> bytes_;
    std::uint16_t key_ = 0;
    std::vector<Entry> entries_;
    std::vector<Codes> texts_;
};

} // namespace quendle
