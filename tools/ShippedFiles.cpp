// ours
#include "ShippedFiles.h"

// std
#include <cstdio>
#include <stdexcept>

namespace quendle {

namespace {

    // Serves files compiled into the program as byte arrays. The calls by game family build a file
    // name from the family's prefix and go through the same search by name as the others. Callers
    // get copies, so they may change the bytes freely.
    struct EmbeddedFile {
        const char* name;
        const std::uint8_t* bytes;
        std::size_t size;
    };

    // Generated at build time from the files of tools/data.
#include "ShippedFileData.inc"

    const EmbeddedFile* lookUp(std::string_view name)
    {
        // The whole name must match, case included; no match gives null, which file() turns into
        // an exception and has() into false.
        for (const EmbeddedFile& f : kFiles) {
            if (name == f.name)
                return &f;
        }
        return nullptr;
    }

} // namespace

std::vector<std::uint8_t> ShippedFiles::file(std::string_view name)
{
    const EmbeddedFile* f = lookUp(name);
    if (!f)
        throw std::logic_error("tools/data holds no " + std::string(name));
    return { f->bytes, f->bytes + f->size };
}

bool ShippedFiles::has(std::string_view name) { return lookUp(name) != nullptr; }

std::string ShippedFiles::prefix(GameFamily family)
{
    switch (family) {
    case GameFamily::DiamondPearl:
        return "dp_";
    case GameFamily::Platinum:
        return "pt_";
    case GameFamily::HeartGoldSoulSilver:
        return "hgss_";
    }
    // Reached just for a value outside the enumeration.
    return {};
}

std::vector<std::uint8_t> ShippedFiles::tradeArchive(GameFamily family)
{
    return file(prefix(family)
        + (family == GameFamily::HeartGoldSoulSilver ? "a_1_1_2.narc" : "fld_trade.narc"));
}

std::vector<std::uint8_t> ShippedFiles::messageBank(GameFamily family, int bank)
{
    char number[16];
    // Four digits with leading zeros: bank 326 of Platinum becomes pt_pl_msg_0326.bin.
    std::snprintf(number, sizeof number, "%04d", bank);
    const std::string name
        = prefix(family) + (family == GameFamily::Platinum ? "pl_msg_" : "msg_") + number + ".bin";
    // Asking has() first turns a missing bank into an empty result instead of file()'s exception.
    return has(name) ? file(name) : std::vector<std::uint8_t> {};
}

} // namespace quendle
