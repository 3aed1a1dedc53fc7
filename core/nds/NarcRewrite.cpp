// ours
#include "NarcRewrite.h"
#include "ByteReader.h"
#include "LittleEndian.h"
#include "NarcMemberTable.h"

// std
#include <cstring>

namespace quendle {

namespace {

    constexpr std::size_t kHeader = 16;
    constexpr std::size_t kSection = 8;
    constexpr std::uint8_t kPadding = 0xFF;

    // A null from bytes() counts as a missing magic, so memcmp never sees it.
    bool magicAt(const ByteReader& in, std::size_t at, const char* magic)
    {
        const std::uint8_t* bytes = in.bytes(at, 4);
        return bytes && std::memcmp(bytes, magic, 4) == 0;
    }

    std::size_t aligned(std::size_t size) { return (size + 3) / 4 * 4; }

} // namespace

// Checks the whole archive and all the indexes first and only then builds the result, so a failure
// sets `problem` and returns no partial bytes. On success `problem` is left as it was.
std::optional<NarcRewrite::Bytes> NarcRewrite::replaceMembers(
    const Bytes& archive, const std::map<int, Bytes>& members, std::string& problem)
{
    const ByteReader in(archive.data(), archive.size());
    if (!magicAt(in, 0, "NARC") || !in.has(0, kHeader)) {
        problem = "the file is not a NARC archive";
        return std::nullopt;
    }
    const std::size_t btaf = kHeader;
    if (!magicAt(in, btaf, "BTAF") || !in.u32(btaf + 4) || !in.u16(btaf + 8)) {
        problem = "the archive has no member table where it belongs";
        return std::nullopt;
    }
    const std::size_t btafSize = *in.u32(btaf + 4);
    const std::size_t count = *in.u16(btaf + 8);
    // Three members need 12 + 8 * 3 = 36 bytes. A longer section is accepted and copied whole, and
    // BTNF is looked for after its stated size.
    if (btafSize < 12 + 8 * count || !in.has(btaf, btafSize)) {
        problem = "the archive's member table does not fit in it";
        return std::nullopt;
    }
    const std::size_t btnf = btaf + btafSize;
    // The size field is tested before it is dereferenced, so the order of these conditions
    // matters. The section's own size, header included, gives the start of GMIF.
    if (!magicAt(in, btnf, "BTNF") || !in.u32(btnf + 4) || !in.has(btnf, *in.u32(btnf + 4))) {
        problem = "the archive has no name section where it belongs";
        return std::nullopt;
    }
    const std::size_t btnfSize = *in.u32(btnf + 4);
    const std::size_t gmif = btnf + btnfSize;
    // A size under 8 has to be refused, as the unsigned subtraction below would wrap to a huge
    // data size.
    if (!magicAt(in, gmif, "GMIF") || !in.u32(gmif + 4) || !in.has(gmif, *in.u32(gmif + 4))
        || *in.u32(gmif + 4) < kSection) {
        problem = "the archive has no data section where it belongs";
        return std::nullopt;
    }
    const std::size_t dataAt = gmif + kSection;
    const std::size_t dataSize = *in.u32(gmif + 4) - kSection;
    // The same checks as a write in place: members that share bytes are a
    // damaged table, whichever of them is replaced.
    if (std::string why
        = NarcMemberTable::unwritable(in.bytes(btaf + 12, 8 * count), count, dataSize);
        !why.empty()) {
        problem = std::move(why);
        return std::nullopt;
    }
    for (const auto& [index, bytes] : members) {
        if (index < 0 || static_cast<std::size_t>(index) >= count) {
            problem = "the archive has no member " + std::to_string(index);
            return std::nullopt;
        }
    }

    // The members are laid out in one pass into a buffer of the final size:
    // an archive is megabytes, and each copy of it costs.
    const auto member = [&](std::size_t i, const std::uint8_t*& from, std::size_t& size) {
        const auto found = members.find(static_cast<int>(i));
        if (found != members.end()) {
            from = found->second.data();
            size = found->second.size();
            return;
        }
        // unwritable() has already shown that the end is not below the start and lies inside the
        // data, so the subtraction cannot wrap and the pointer stays within the archive.
        const std::uint32_t start = *in.u32(btaf + 12 + 8 * i);
        from = archive.data() + dataAt + start;
        size = *in.u32(btaf + 12 + 8 * i + 4) - start;
    };
    // This pass must pad just as the copying pass does. Sizes 3 and 4 give 3, then 4 + 4 = 8,
    // which needs no closing padding.
    std::size_t dataLength = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* from = nullptr;
        std::size_t size = 0;
        member(i, from, size);
        dataLength = aligned(dataLength) + size;
    }
    dataLength = aligned(dataLength);

    Bytes out;
    out.reserve(kHeader + btafSize + btnfSize + kSection + dataLength);
    out.insert(out.end(), archive.begin(), archive.begin() + kHeader);
    out.insert(out.end(), archive.begin() + static_cast<std::ptrdiff_t>(btaf),
        archive.begin() + static_cast<std::ptrdiff_t>(btaf + btafSize));
    out.insert(out.end(), archive.begin() + static_cast<std::ptrdiff_t>(btnf),
        archive.begin() + static_cast<std::ptrdiff_t>(btnf + btnfSize));
    const std::size_t newGmif = out.size();
    out.insert(out.end(), { 'G', 'M', 'I', 'F', 0, 0, 0, 0 });
    const std::size_t newData = out.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* from = nullptr;
        std::size_t size = 0;
        member(i, from, size);
        // Padding goes in before the start is noted, so it belongs to no member: after 3 bytes one
        // FF is added and the next entry starts at 4.
        out.resize(newData + aligned(out.size() - newData), kPadding);
        const auto at = static_cast<std::uint32_t>(out.size() - newData);
        out.insert(out.end(), from, from + size);
        // BTAF directly follows the header in `out` as it did in the archive, so the entry's
        // offset is the same. The pointer is taken after the insert, since growing a vector can
        // move its bytes.
        std::uint8_t* entry = out.data() + kHeader + 12 + 8 * i;
        LittleEndian::put32(entry, at);
        LittleEndian::put32(entry + 4, static_cast<std::uint32_t>(out.size() - newData));
    }
    out.resize(newData + dataLength, kPadding);
    LittleEndian::put32(
        out.data() + newGmif + 4, static_cast<std::uint32_t>(kSection + dataLength));
    // The total at offset 8 comes from the finished buffer; bytes that followed GMIF in the old
    // archive were not copied and are not counted.
    LittleEndian::put32(out.data() + 8, static_cast<std::uint32_t>(out.size()));
    return out;
}

} // namespace quendle
