#pragma once

// ours
#include "CartridgeImage.h"
#include "MessageArchiveFixture.h"
#include "ProgramRun.h"
#include "ScratchDir.h"
#include "TradeNames.h"
#include "TradeRecord.h"
#include "TradeRomLayouts.h"

// std
#include <array>
#include <optional>
#include <string>
#include <vector>

// GoogleTest
#include <gtest/gtest.h>

namespace quendle {

// A generated ROM in a fresh folder, the program run against it, and the
// checks on its bytes afterwards.
class CliTest : public ::testing::Test {
protected:
    struct Rom {
        std::string path;
        CartridgeImage image;
        std::array<std::int64_t, 4> records {};
    };

    // With the shipped trades and, unless `names` is empty, the message archive.
    Rom makeRom(TradeRomLayouts::Layout layout = TradeRomLayouts::Layout::Shipped,
        std::optional<MessageArchiveFixture::Names> names
        = MessageArchiveFixture::Names::WithSpareRoom,
        std::string_view gameCode = "ADAE",
        const std::array<TradeValues, 4>& trades = RomFixture::shippedTrades());

    static ProgramRun::Result run(
        const std::vector<std::string>& args, const std::string& input = {});

    static FileSpan fieldSpan(const Rom& rom, int trade, RecordField field);
    // Where the names' message file lies.
    static FileSpan namesSpan(const Rom& rom);
    static TradeRecord record(const Rom& rom, int trade);
    // One past the last byte any file or table of the ROM uses.
    static std::int64_t lastUsedEnd(const Rom& rom);
    static TradeNames::Names names(const Rom& rom);

    // Every byte of the file is as generated, outside `allowed`.
    static ::testing::AssertionResult onlyChanged(
        const Rom& rom, const std::vector<FileSpan>& allowed);
    static ::testing::AssertionResult unchanged(const Rom& rom) { return onlyChanged(rom, {}); }
    // Two files of the same size and bytes.
    static ::testing::AssertionResult sameBytes(const std::string& a, const std::string& b);
    // The file's holes are holes still: it takes far less room than its size.
    static ::testing::AssertionResult sparse(const std::string& path);

    ScratchDir dir_;

private:
    int count_ = 0;
};

} // namespace quendle
