// ours
#include "NarcMemberTable.h"
#include "LittleEndian.h"

// std
#include <algorithm>
#include <vector>

namespace quendle {

std::string NarcMemberTable::unwritable(
    const std::uint8_t* table, std::size_t count, std::uint64_t dataSize)
{
    struct Member {
        std::uint32_t start;
        std::uint32_t end;
        std::size_t index;
    };
    std::vector<Member> members;
    members.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t start = LittleEndian::u32(table + i * kEntrySize);
        const std::uint32_t end = LittleEndian::u32(table + i * kEntrySize + 4);
        if (end < start || end > dataSize)
            return "member " + std::to_string(i) + " of the archive lies outside its data";
        // An empty member holds no byte another could share.
        if (end > start)
            members.push_back({ start, end, i });
    }
    // Sorted by start, a member overlaps another exactly when it starts
    // before the furthest end of those before it.
    std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
        return a.start != b.start ? a.start < b.start : a.index < b.index;
    });
    const Member* furthest = nullptr;
    for (const Member& member : members) {
        if (furthest && member.start < furthest->end) {
            const auto [first, second] = std::minmax(furthest->index, member.index);
            return "members " + std::to_string(first) + " and " + std::to_string(second)
                + " of the archive overlap";
        }
        if (!furthest || member.end > furthest->end)
            furthest = &member;
    }
    return {};
}

} // namespace quendle
