// Writes a Diamond ROM with a file table and the trades as the game ships
// them, its trade archive where the game keeps it, and the trades' names in a
// message archive.

// ours
#include "MessageArchiveFixture.h"
#include "TradeRomLayouts.h"

// std
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.nds\n", argv[0]);
        return 2;
    }
    using quendle::TradeRomLayouts;
    auto builder = TradeRomLayouts::builder(TradeRomLayouts::Layout::Shipped, "ADAE");
    quendle::MessageArchiveFixture::addTo(builder);
    auto image = builder.build();
    // Every field of the records as the game holds them, not a test pattern.
    for (int trade = 1; trade <= 4; ++trade)
        image.put(quendle::TradeTable::fieldOffset(trade, quendle::TradeField::OfferedSpecies),
            quendle::RomFixture::shippedRecord(trade));
    if (!image.write(argv[1])) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("Sample ROM (Pokémon Diamond, 64 MiB, sparse): %s\n", argv[1]);
    return 0;
}
