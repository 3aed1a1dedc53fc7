// ours
#include "MessageArchiveFixture.h"
#include "MessageFile.h"
#include "NarcBuilder.h"
#include "ShippedFiles.h"
#include "TextCodec.h"
#include "TradeTable.h"

// std
#include <stdexcept>
#include <string>

namespace quendle {

namespace {

    // An entry's two halves as they lie in the file, under the file's key.
    void putEntry(std::vector<std::uint8_t>& file, std::size_t index, std::uint32_t offset,
        std::uint32_t length)
    {
        // The mask depends on the entry's index, so the same offset and length look different in
        // each slot. Counting from index + 1 keeps entry 0 from getting a mask of zero. For index
        // 0 the product is 17671500, whose low 16 bits are 0xA54C, so both words are XORed with
        // 0xA54CA54C.
        const std::uint32_t k
            = (765u * static_cast<std::uint32_t>(index + 1) * MessageArchiveFixture::kKey) & 0xFFFF;
        const std::uint32_t mask = k | k << 16;
        const std::size_t at = MessageFile::kHeaderSize + MessageFile::kEntrySize * index;
        const std::uint32_t words[2] = { offset ^ mask, length ^ mask };
        for (int w = 0; w < 2; ++w)
            for (int b = 0; b < 4; ++b)
                file[at + 4 * static_cast<std::size_t>(w) + static_cast<std::size_t>(b)]
                    = static_cast<std::uint8_t>(words[w] >> (8 * b));
    }

} // namespace

TradeNames::Names MessageArchiveFixture::shippedNames()
{
    // Four nicknames, then the four trainer names in the same order. The damaged forms in
    // namesFile count on these places: entry 2 is "Gaspar" and entry 7 is "Meister".
    return { "Kazza", "Charap", "Gaspar", "Foppa", "Hilary", "Norton", "Mindy", "Meister" };
}

std::vector<std::uint8_t> MessageArchiveFixture::namesFile(Names form)
{
    std::vector<MessageFile::Codes> texts;
    for (const std::string& name : shippedNames()) {
        std::string problem;
        auto codes = TextCodec::encode(name, problem);
        if (!codes)
            throw std::logic_error("no codes for " + name + ": " + problem);
        texts.push_back(*codes);
    }
    const std::size_t spare = form == Names::NoSpareRoom ? 0 : kSpareBytes;
    std::vector<std::uint8_t> file = MessageFile::encode(texts, kKey, spare);
    // The first byte after the entry table, the lowest place where a text can start without
    // overlapping it.
    const std::size_t tableEnd = MessageFile::kHeaderSize + MessageFile::kEntrySize * texts.size();
    switch (form) {
    case Names::WithSpareRoom:
    case Names::NoSpareRoom:
        break;
    case Names::LengthPastSpan:
        // The last trainer name claims more units than the file holds.
        putEntry(file, 7, static_cast<std::uint32_t>(file.size() - 16),
            static_cast<std::uint32_t>(file.size()));
        break;
    case Names::OffsetIntoTable:
        // Starts 8 bytes before the table's end, so the text would overlap the entries. The other
        // entries stay as encoded.
        putEntry(file, 2, static_cast<std::uint32_t>(tableEnd - 8), 7);
        break;
    }
    return file;
}

std::vector<std::uint8_t> MessageArchiveFixture::archive(Names form)
{
    // An empty message file: no texts, key 0.
    std::vector<std::vector<std::uint8_t>> members(
        kSpeciesNamesMember + 1, std::vector<std::uint8_t> { 0, 0, 0, 0 });
    // The vector has 363 members, 0 to 362, so the species' names take the last one.
    members[TradeTable::kTradeNamesMember] = namesFile(form);
    members[kSpeciesNamesMember] = ShippedFiles::file("dp_msg_0362.bin");
    return NarcBuilder::build(members);
}

void MessageArchiveFixture::addTo(CartridgeBuilder& builder, Names form)
{
    builder.addFile(std::string(TradeTable::kMessageArchivePath), archive(form));
}

} // namespace quendle
