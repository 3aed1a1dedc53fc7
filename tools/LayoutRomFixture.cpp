// ours
#include "LayoutRomFixture.h"
#include "GameRomFixture.h"

namespace quendle {

// Takes GameRomFixture's builder without the species names, then fixes the name table's place,
// passes kNextFree for the allocation table and hands over the header's pieces. Fixed places come
// from the class's constants, the rest from the options; the caller still has to call build.
CartridgeBuilder LayoutRomFixture::builder(const GameInfo& game, const Options& options)
{
    GameRomFixture::Options files;
    files.romSize = options.romSize;
    files.withSpeciesNames = false;
    CartridgeBuilder rom = GameRomFixture::builder(game, files);
    rom.setTableOffsets(kNameTable, CartridgeBuilder::kNextFree);
    CartridgeBuilder::HeaderLayout header;
    header.arm9 = kArm9;
    header.arm9Overlays = kArm9Overlays;
    header.arm7 = kArm7;
    header.banner = kBanner;
    header.bannerVersion = options.bannerVersion;
    header.usedSize = options.usedSize;
    header.signature = options.signature;
    header.capacity = options.capacity;
    header.tailPadding = options.padding;
    rom.setHeaderLayout(header);
    return rom;
}

} // namespace quendle
