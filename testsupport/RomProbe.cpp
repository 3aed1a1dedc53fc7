// ours
#include "RomProbe.h"
#include "PosixFileSystem.h"
#include "RomHandle.h"

namespace quendle {

// Answers each question by opening the ROM afresh, so a result reflects the file as it is at that
// call.
FileSpan RomProbe::namesSpan(const std::string& path)
{
    RomHandle::Opening opening;
    auto rom = RomHandle::open(PosixFileSystem::instance(), path, RomHandle::Access::Read, opening);
    // The null test must come first. A failed open and a missing names file give the same answer.
    if (!rom || rom->namesPlace().kind != SpanLookup::Kind::Found)
        return { -1, 0 };
    return rom->namesPlace().span;
}

TradeNames::Reading RomProbe::names(const std::string& path)
{
    RomHandle::Opening opening;
    auto rom = RomHandle::open(PosixFileSystem::instance(), path, RomHandle::Access::Read, opening);
    if (!rom) {
        // Reports the failed open inside the reading.
        TradeNames::Reading reading;
        reading.problem = "the ROM could not be opened";
        return reading;
    }
    return rom->names();
}

} // namespace quendle
