// Writes a Diamond stand-in ROM with the trades as the game ships them.

// ours
#include "RomFixture.h"

// std
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.nds\n", argv[0]);
        return 2;
    }
    if (!quendle::RomFixture::write(argv[1], "ADAE", quendle::RomFixture::shippedTrades())) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("Sample ROM (Pokémon Diamond, 64 MiB, sparse): %s\n", argv[1]);
    return 0;
}
