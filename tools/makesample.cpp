// Writes one sample ROM per family into a folder, each with a file table and
// the game's own trade archive where the game keeps it:
//
//   diamond-sample.nds    Diamond (US), its trades' names in a message archive
//   platinum-sample.nds   Platinum (US), the shipped archives
//   heartgold-sample.nds  HeartGold (US), the shipped archives

// ours
#include "GameRomFixture.h"
#include "MessageArchiveFixture.h"
#include "TradeRomLayouts.h"

// std
#include <cstdio>
#include <string>

namespace {

quendle::CartridgeImage diamond()
{
    using quendle::TradeRomLayouts;
    auto builder = TradeRomLayouts::builder(TradeRomLayouts::Layout::Shipped, "ADAE");
    quendle::MessageArchiveFixture::addTo(builder);
    auto image = builder.build();
    // Every field of the records as the game holds them, not a test pattern.
    for (int trade = 1; trade <= 4; ++trade)
        image.put(quendle::TradeTable::fieldOffset(trade, quendle::TradeField::OfferedSpecies),
            quendle::RomFixture::shippedRecord(trade));
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const struct {
        const char* file;
        const char* code;
    } samples[] = { { "diamond-sample.nds", "ADAE" }, { "platinum-sample.nds", "CPUE" },
        { "heartgold-sample.nds", "IPKE" } };
    for (const auto& sample : samples) {
        const std::string path
            = folder + (!folder.empty() && folder.back() == '/' ? "" : "/") + sample.file;
        const auto& game = quendle::GameRomFixture::game(sample.code);
        const quendle::CartridgeImage image = std::string(sample.code) == "ADAE"
            ? diamond()
            : quendle::GameRomFixture::make(game).image;
        if (!image.write(path)) {
            std::perror(path.c_str());
            return 1;
        }
        std::printf("Sample ROM (%s, 64 MiB, sparse): %s\n", std::string(game.displayName).c_str(),
            path.c_str());
    }
    return 0;
}
