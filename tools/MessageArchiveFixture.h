#pragma once

// ours
#include "CartridgeBuilder.h"
#include "TradeNames.h"

// std
#include <cstdint>
#include <vector>

namespace quendle {

// The message archive msgdata/msg.narc for the fixtures and the sample: member
// 326 holds the eight trade names, member 362 the species' names as the game
// ships them, every other member is an empty message file. Damaged forms
// break member 326 in one way each.
class MessageArchiveFixture {
public:
    enum class Names {
        WithSpareRoom, // the shipped names and some bytes to grow into
        NoSpareRoom, // the shipped names packed to the last byte
        LengthPastSpan, // an entry whose text would end past the file
        OffsetIntoTable, // an entry whose text starts inside the entry table
    };
    static constexpr std::uint16_t kKey = 0x5A3C;
    static constexpr std::size_t kSpareBytes = 24;
    static constexpr int kSpeciesNamesMember = 362;

    static TradeNames::Names shippedNames();
    // Member 326 alone.
    static std::vector<std::uint8_t> namesFile(Names form);
    static std::vector<std::uint8_t> archive(Names form = Names::WithSpareRoom);
    // Adds the archive to a ROM being built.
    static void addTo(CartridgeBuilder& builder, Names form = Names::WithSpareRoom);
};

} // namespace quendle
