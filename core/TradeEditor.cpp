// ours
#include "TradeEditor.h"
#include "IdNumber.h"

// std
#include <algorithm>
#include <memory>
#include <vector>

namespace quendle {

namespace {

    constexpr std::size_t kWidth = TradeTable::kFieldWidth;

    std::size_t at(TradeField field)
    {
        return static_cast<std::size_t>(TradeTable::fieldOffsetInRecord(field));
    }

    // The run of the record that holds every field: one write covers them all.
    constexpr std::size_t kSpanBegin = 0x00;
    constexpr std::size_t kSpanEnd = 0x4C + kWidth;

} // namespace

TradeEditor::TradeEditor(TradeView& view, FileSystem& files)
    : view_(view)
    , files_(files)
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

TradeEditor::CodeCheck TradeEditor::checkGameCode(
    RomFile& file, std::int64_t& size, std::string& name)
{
    gameCode_.clear();
    auto failure = file.size(size);
    if (!failure && size < TradeTable::kMinimumRomSize)
        return CodeCheck::Refused;
    std::uint8_t code[TradeTable::kGameCodeLength] {};
    if (!failure)
        failure = file.read(TradeTable::kGameCodeOffset, code, sizeof code);
    if (failure) {
        report(*failure);
        return CodeCheck::Failed;
    }
    gameCode_.assign(code, code + sizeof code);
    const auto game = TradeTable::gameName(gameCode_);
    if (!game)
        return CodeCheck::Refused;
    name = *game;
    return CodeCheck::Accepted;
}

bool TradeEditor::usableOrSay(const TradeLocation& location)
{
    switch (location.kind) {
    case TradeLocation::Kind::FixedOffsets:
    case TradeLocation::Kind::FileTable:
        return true;
    case TradeLocation::Kind::NotFound:
        view_.showMessage(kTradeFileMissing, MessageIcon::Warning, {});
        break;
    case TradeLocation::Kind::Damaged:
        view_.showMessage(kTradeFileDamaged, MessageIcon::Warning, {});
        break;
    case TradeLocation::Kind::ReadFailed:
        report(location.error.value_or(FileError::make(FileError::DeviceIoError, activeRomPath_)));
        break;
    }
    return false;
}

void TradeEditor::openRom(const std::string& path)
{
    romPath_ = path;
    if (romPath_.empty())
        return;

    std::unique_ptr<RomFile> file;
    if (auto failure = files_.open(romPath_, FileSystem::Mode::Read, file)) {
        gameCode_.clear();
        dropActiveRomIf(romPath_);
        if (failure->number == FileError::NotARegularFile)
            view_.showMessage(kUnsupportedRom, MessageIcon::Warning, {});
        else
            report(*failure);
        return;
    }
    std::int64_t size = 0;
    std::string name;
    CodeCheck check = checkGameCode(*file, size, name);
    TradeLocation location;
    if (check == CodeCheck::Accepted) {
        location = TradeLocator::locate(*file, size);
        if (location.kind == TradeLocation::Kind::ReadFailed) {
            report(location.error.value_or(FileError::make(FileError::DeviceIoError, romPath_)));
            check = CodeCheck::Failed;
        }
    }
    if (auto failure = file->close(); failure && check != CodeCheck::Failed) {
        report(*failure);
        check = CodeCheck::Failed;
    }
    if (check != CodeCheck::Accepted) {
        dropActiveRomIf(romPath_);
        if (check == CodeCheck::Refused)
            view_.showMessage(kUnsupportedRom, MessageIcon::Warning, {});
        return;
    }

    activeRomPath_ = romPath_;
    location_ = location;
    view_.showGameName(name);
    editingEnabled_ = true;
    view_.enableEditing();
    if (auto failure = files_.resetAttributes(romPath_)) {
        failure->description = "The file could not be made writable. " + failure->description;
        report(*failure);
    }

    // What is shown belongs to the ROM in use: the trade is read again from it.
    if (selectedTrade_) {
        if (location_.usable())
            loadTrade(*selectedTrade_);
        else
            forgetTrade();
    }
}

void TradeEditor::dropActiveRomIf(const std::string& refusedPath)
{
    // The ROM in use was itself just refused: it is no ROM any more, so no
    // trade command may read or write it.
    if (activeRomPath_.empty() || !files_.sameFile(activeRomPath_, refusedPath))
        return;
    activeRomPath_.clear();
    location_ = {};
    selectedTrade_.reset();
    view_.showGameName({});
    view_.showSelectedTrade(std::nullopt);
}

void TradeEditor::forgetTrade()
{
    selectedTrade_.reset();
    loaded_ = {};
    view_.showSelectedTrade(std::nullopt);
    view_.showPlaceName({});
    showLoaded();
}

void TradeEditor::selectTrade(int trade)
{
    if (!TradeTable::isValidTrade(trade))
        return;
    if (activeRomPath_.empty()) {
        view_.showMessage(kOpenRomFirst, MessageIcon::Warning, {});
        view_.showSelectedTrade(selectedTrade_);
        return;
    }
    if (!usableOrSay(location_)) {
        view_.showSelectedTrade(selectedTrade_);
        return;
    }
    view_.showPlaceName(TradeTable::placeName(trade));
    selectedTrade_ = trade;
    view_.showSelectedTrade(trade);
    loadTrade(trade);
}

void TradeEditor::loadTrade(int trade)
{
    for (Loaded& slot : loaded_)
        slot.value.reset();

    std::unique_ptr<RomFile> file;
    auto failure = files_.open(activeRomPath_, FileSystem::Mode::Read, file);
    std::int64_t size = 0;
    if (!failure)
        failure = file->size(size);
    std::array<std::uint8_t, TradeTable::kRecordSize> record {};
    std::size_t available = 0;
    if (!failure) {
        // A record the file cuts short gives the fields that lie before its end.
        const std::int64_t start = recordOffset(trade);
        available = static_cast<std::size_t>(
            std::clamp<std::int64_t>(size - start, 0, TradeTable::kRecordSize));
        if (available > 0)
            failure = file->read(start, record.data(), available);
    }
    if (file) {
        auto closed = file->close();
        if (!failure)
            failure = closed;
    }
    if (!failure) {
        for (TradeField field : kTradeFields) {
            if (at(field) + kWidth <= available)
                loaded(field).value
                    = static_cast<std::uint16_t>(record[at(field)] | record[at(field) + 1] << 8);
        }
        if (available < kSpanEnd)
            failure = FileError::make(FileError::InputPastEnd, activeRomPath_);
    }
    showLoaded();
    if (failure)
        report(*failure);
}

void TradeEditor::showLoaded()
{
    for (TradeField field : kTradeFields) {
        Loaded& slot = loaded(field);
        const auto value = slot.value;
        if (const auto list = listOf(field)) {
            // A value the list has no row for shows as no row; Save keeps it.
            int row = -1;
            if (value) {
                const int signedValue = static_cast<std::int16_t>(*value);
                if (rowsOf(*list).hasRow(signedValue))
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
    if (!usableOrSay(location_))
        return false;

    // Every value is judged before the file is opened. An ID that could not
    // be read and was not typed over is left alone, and so is a list field
    // that could not be read and whose row was not changed.
    const std::string idText = view_.idText();
    std::array<std::optional<std::uint16_t>, 4> values {};
    std::array<int, 4> rows {};
    for (TradeField field : kTradeFields) {
        const Loaded& slot = loaded(field);
        const auto index = static_cast<std::size_t>(field);
        if (const auto list = listOf(field)) {
            rows[index] = view_.selectedListRow(*list);
            values[index] = rows[index] == slot.shownRow
                ? slot.value
                : std::optional<std::uint16_t>(
                    static_cast<std::uint16_t>(static_cast<std::int16_t>(rows[index])));
        } else if (slot.value || idText != slot.shownText) {
            values[index] = IdNumber::toFieldValue(idText);
            if (!values[index]) {
                view_.showMessage(kIdOutOfRange, MessageIcon::Warning, {});
                return false;
            }
        }
    }

    std::unique_ptr<RomFile> file;
    if (auto failure = files_.open(activeRomPath_, FileSystem::Mode::ReadWrite, file)) {
        report(*failure);
        return false;
    }
    // From the lock to the flush, no other save of this record can run: the
    // checks, the read and the write see one state of the file.
    const std::int64_t start = recordOffset(trade);
    enum class Outcome { Saved, Failed, Said };
    Outcome outcome = Outcome::Failed;
    std::optional<FileError> failure = file->lock(start, TradeTable::kRecordSize);
    std::int64_t size = 0;
    std::string name;
    if (!failure) {
        // The file may have been replaced or rebuilt since it was opened.
        switch (checkGameCode(*file, size, name)) {
        case CodeCheck::Accepted:
            break;
        case CodeCheck::Refused:
            view_.showMessage(kNoLongerAccepted, MessageIcon::Warning, {});
            outcome = Outcome::Said;
            break;
        case CodeCheck::Failed:
            outcome = Outcome::Said;
            break;
        }
    }
    if (!failure && outcome == Outcome::Failed) {
        const TradeLocation now = TradeLocator::locate(*file, size);
        if (now.kind == TradeLocation::Kind::ReadFailed) {
            failure = now.error;
        } else if (!now.usable() || now.recordOffsets != location_.recordOffsets) {
            view_.showMessage(kTradeFileMoved, MessageIcon::Warning, {});
            location_ = now;
            forgetTrade();
            outcome = Outcome::Said;
        } else if (start + static_cast<std::int64_t>(kSpanEnd) > size) {
            // A file that ends inside the record keeps every byte and its length.
            failure = FileError::make(FileError::WritePastEnd, activeRomPath_);
        }
    }
    const bool anyValue = std::any_of(
        values.begin(), values.end(), [](const auto& value) { return value.has_value(); });
    if (!failure && outcome == Outcome::Failed && !anyValue) {
        view_.showMessage(kNothingToSave, MessageIcon::Warning, {});
        outcome = Outcome::Said;
    }
    if (!failure && outcome == Outcome::Failed) {
        // One write for the whole trade; the bytes between its fields are
        // what the file holds now.
        std::array<std::uint8_t, kSpanEnd - kSpanBegin> span {};
        failure = file->read(start + kSpanBegin, span.data(), span.size());
        if (!failure) {
            for (TradeField field : kTradeFields) {
                if (const auto value = values[static_cast<std::size_t>(field)]) {
                    span[at(field) - kSpanBegin] = static_cast<std::uint8_t>(*value & 0xFF);
                    span[at(field) - kSpanBegin + 1] = static_cast<std::uint8_t>(*value >> 8);
                }
            }
            failure = file->write(start + kSpanBegin, span.data(), span.size());
        }
        if (!failure)
            failure = file->flush();
        std::int64_t after = 0;
        if (!failure)
            failure = file->size(after);
        if (!failure && after != size) {
            view_.showMessage(kSizeChanged, MessageIcon::Warning, {});
            outcome = Outcome::Said;
        } else if (!failure) {
            outcome = Outcome::Saved;
        }
    }
    if (auto closed = file->close(); closed && !failure && outcome == Outcome::Saved) {
        failure = closed;
        outcome = Outcome::Failed;
    }
    if (failure) {
        report(*failure);
        return false;
    }
    if (outcome != Outcome::Saved)
        return false;

    for (TradeField field : kTradeFields) {
        Loaded& slot = loaded(field);
        const auto index = static_cast<std::size_t>(field);
        if (!values[index])
            continue;
        slot.value = values[index];
        if (listOf(field))
            slot.shownRow = rows[index];
        else
            slot.shownText = idText;
    }
    view_.showMessage(kSaved, MessageIcon::Information, {});
    return true;
}

} // namespace quendle
