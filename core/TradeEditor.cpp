// ours
#include "TradeEditor.h"
#include "BinaryFile.h"
#include "IdNumber.h"

// std
#include <cstdio>
#include <vector>

namespace quendle {

TradeEditor::TradeEditor(TradeView& view)
    : view_(view)
    , hex_(view)
{
}

std::optional<TradeList> TradeEditor::listOf(TradeField field)
{
    switch (field) {
    case TradeField::RequestedSpecies:
        return TradeList::RequestedSpecies;
    case TradeField::OfferedSpecies:
        return TradeList::OfferedSpecies;
    case TradeField::HeldItem:
        return TradeList::HeldItem;
    case TradeField::IdNo:
        break;
    }
    return std::nullopt;
}

std::optional<std::uint16_t> TradeEditor::storedValue(TradeField field) const
{
    return loaded_[static_cast<std::size_t>(field)].value;
}

void TradeEditor::report(const FileError& error)
{
    view_.showMessage(
        error.description, MessageIcon::None, "Error: " + std::to_string(error.number));
}

TradeEditor::CodeCheck TradeEditor::readGameCode(
    const std::string& path, std::string& code, std::string& name, std::int64_t& size)
{
    code.clear();
    BinaryFile file;
    if (auto failure = file.open(path, BinaryFile::Mode::Read)) {
        if (failure->number == FileError::NotARegularFile)
            return CodeCheck::Refused;
        report(*failure);
        return CodeCheck::Failed;
    }
    size = 0;
    std::vector<std::uint8_t> bytes;
    auto failure = file.length(size);
    if (!failure && size < TradeTable::kMinimumRomSize)
        return CodeCheck::Refused;
    if (!failure)
        failure = file.readAt(TradeTable::kGameCodeOffset + 1, TradeTable::kGameCodeLength, bytes);
    if (!failure)
        failure = file.close();
    if (failure) {
        report(*failure);
        return CodeCheck::Failed;
    }
    code.assign(bytes.begin(), bytes.end());
    const auto game = TradeTable::gameName(code);
    if (!game)
        return CodeCheck::Refused;
    name = *game;
    return CodeCheck::Accepted;
}

void TradeEditor::openRom(const std::string& path)
{
    romPath_ = path;
    if (romPath_.empty())
        return;

    std::string code;
    std::string name;
    std::int64_t size = 0;
    const CodeCheck check = readGameCode(romPath_, code, name, size);
    gameCode_ = code;
    if (check == CodeCheck::Failed) {
        dropActiveRomIf(romPath_);
        return;
    }
    if (check == CodeCheck::Refused) {
        dropActiveRomIf(romPath_);
        view_.showMessage(kUnsupportedRom, MessageIcon::Warning, {});
        return;
    }

    activeRomPath_ = romPath_;
    view_.showGameName(name);
    editingEnabled_ = true;
    view_.enableEditing();
    if (auto failure = BinaryFile::resetAttributes(romPath_)) {
        failure->description = "The file could not be made writable. " + failure->description;
        report(*failure);
    }
}

void TradeEditor::dropActiveRomIf(const std::string& refusedPath)
{
    // The ROM in use was itself just refused: it is no ROM any more, so no
    // trade command may read or write it.
    if (activeRomPath_.empty() || !BinaryFile::sameFile(activeRomPath_, refusedPath))
        return;
    activeRomPath_.clear();
    selectedTrade_.reset();
    view_.showGameName({});
    view_.showSelectedTrade(std::nullopt);
}

void TradeEditor::selectTrade(int trade)
{
    if (!TradeTable::isValidTrade(trade))
        return;
    if (activeRomPath_.empty()) {
        view_.showMessage(kOpenRomFirst, MessageIcon::Warning, {});
        return;
    }
    view_.showPlaceName(TradeTable::placeName(trade));
    selectedTrade_ = trade;
    view_.showSelectedTrade(trade);

    for (TradeField field : kTradeFields) {
        Loaded& slot = loaded(field);
        const auto offset = static_cast<std::int32_t>(TradeTable::fieldOffset(trade, field));
        const std::string text = hex_.ReadHex(activeRomPath_, offset, TradeTable::kFieldWidth);
        std::optional<std::uint16_t> value;
        if (text.size() == 4) {
            const auto bytes = HexFunctions::parseHex(HexFunctions::SwapEndian(text));
            value = static_cast<std::uint16_t>(((*bytes)[0] << 8) | (*bytes)[1]);
        }
        slot.value = value;

        if (const auto list = listOf(field)) {
            // A value the list has no row for shows as no row; Save keeps it.
            int row = -1;
            if (value) {
                const int signedValue = static_cast<std::int16_t>(*value);
                if (signedValue >= 0 && rowsOf(*list).hasRow(signedValue))
                    row = signedValue;
            }
            slot.shownRow = row;
            view_.selectListRow(*list, row);
        } else {
            slot.shownText = value ? std::to_string(*value) : std::string();
            if (value)
                tradeIdValue_ = static_cast<std::int16_t>(*value);
            view_.setIdText(slot.shownText);
        }
    }
}

bool TradeEditor::writeField(int trade, TradeField field, std::uint16_t value)
{
    char digits[5];
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(value));
    const auto offset = static_cast<std::int32_t>(TradeTable::fieldOffset(trade, field));
    return hex_.WriteHex(activeRomPath_, offset, HexFunctions::SwapEndian(digits));
}

bool TradeEditor::hasUnsavedEdits() const
{
    if (!selectedTrade_)
        return false;
    for (TradeField field : kTradeFields) {
        const Loaded& slot = loaded_[static_cast<std::size_t>(field)];
        if (const auto list = listOf(field)) {
            if (view_.selectedListRow(*list) != slot.shownRow)
                return true;
        } else if (view_.idText() != slot.shownText) {
            return true;
        }
    }
    return false;
}

bool TradeEditor::saveRom()
{
    if (activeRomPath_.empty()) {
        view_.showMessage(kOpenRomFirst, MessageIcon::Warning, {});
        return false;
    }
    if (!selectedTrade_) {
        view_.showMessage(kChooseTrade, MessageIcon::Warning, {});
        return false;
    }
    const int trade = *selectedTrade_;

    // The ID is judged before anything is written. An ID that could not be
    // read and was not typed over is left alone.
    Loaded& idSlot = loaded(TradeField::IdNo);
    const std::string idText = view_.idText();
    std::optional<std::uint16_t> idValue;
    if (idSlot.value || idText != idSlot.shownText) {
        idValue = IdNumber::toFieldValue(idText);
        if (!idValue) {
            view_.showMessage(kIdOutOfRange, MessageIcon::Warning, {});
            return false;
        }
    }

    // The file may have been replaced since it was opened.
    std::string code;
    std::string name;
    std::int64_t size = 0;
    switch (readGameCode(activeRomPath_, code, name, size)) {
    case CodeCheck::Accepted:
        break;
    case CodeCheck::Refused:
        view_.showMessage(kNoLongerAccepted, MessageIcon::Warning, {});
        return false;
    case CodeCheck::Failed:
        return false;
    }
    // A file that ends inside the record keeps every byte and its length;
    // RequestedSpecies is the highest field of a record.
    if (TradeTable::fieldOffset(trade, TradeField::RequestedSpecies) + TradeTable::kFieldWidth
        > size) {
        report(FileError::make(FileError::WritePastEnd, activeRomPath_));
        return false;
    }

    bool wroteAny = false;
    for (TradeField field : kTradeFields) {
        Loaded& slot = loaded(field);
        std::optional<std::uint16_t> value;
        int row = -1;
        if (const auto list = listOf(field)) {
            row = view_.selectedListRow(*list);
            value = row == slot.shownRow ? slot.value
                                         : std::optional<std::uint16_t>(static_cast<std::uint16_t>(
                                             static_cast<std::int16_t>(row)));
        } else {
            value = idValue;
        }
        if (!value)
            continue;
        if (!writeField(trade, field, *value))
            return false;
        wroteAny = true;
        slot.value = value;
        slot.shownRow = row;
        if (!listOf(field))
            slot.shownText = idText;
    }
    if (!wroteAny) {
        view_.showMessage(kNothingToSave, MessageIcon::Warning, {});
        return false;
    }
    view_.showMessage(kSaved, MessageIcon::Information, {});
    return true;
}

} // namespace quendle
