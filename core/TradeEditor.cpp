// ours
#include "TradeEditor.h"
#include "IdNumber.h"
#include "TradeRom.h"

// std
#include <vector>

namespace quendle {

// Runs the editing of one trade at a time, between the view and the TradeRom functions that touch
// the file. Opening a ROM sets the active path and the trade file's location; choosing a trade
// reads its record, shows it and remembers what was shown. Saving finds the user's changes by
// comparing the view with that memory, adds the record and name edits kept here, and writes names
// before the record. Record edits need a chosen trade, and name edits also need a successful
// readNames().
TradeEditor::TradeEditor(TradeView& view, FileSystem& files)
    : view_(view)
    , files_(files)
{
}

// The ID number is typed as text and has no list. The empty result is how callers tell it from the
// fields chosen by row.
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

// IdNo leaves the switch and takes the final return, so that return is its mapping and not just a
// fallback.
RecordField TradeEditor::recordField(TradeField field)
{
    switch (field) {
    case TradeField::RequestedSpecies:
        return RecordField::RequestedSpecies;
    case TradeField::OfferedSpecies:
        return RecordField::OfferedSpecies;
    case TradeField::HeldItem:
        return RecordField::HeldItem;
    case TradeField::IdNo:
        break;
    }
    return RecordField::Id;
}

// Separates the fields whose edits live in the view from those kept in edited_, so that no field
// has two competing sources when saving.
bool TradeEditor::isWindowField(RecordField field)
{
    for (TradeField shown : kTradeFields) {
        if (recordField(shown) == field)
            return true;
    }
    return false;
}

// Empty when the field could not be read, which keeps a leftover value in record_ from passing as
// the ROM's own.
std::optional<std::uint16_t> TradeEditor::storedValue(TradeField field) const
{
    if (!known(field))
        return std::nullopt;
    return static_cast<std::uint16_t>(record_.value(recordField(field)));
}

void TradeEditor::report(const FileError& error)
{
    view_.showMessage(
        error.description, MessageIcon::None, "Error: " + std::to_string(error.number));
}

// On false the user has already been told why, so callers just stop.
bool TradeEditor::foundOrSay(const TradeLocation& location)
{
    switch (location.kind) {
    case TradeLocation::Kind::FixedOffsets:
    case TradeLocation::Kind::FileTable:
        return true;
    case TradeLocation::Kind::NotFound:
        view_.showMessage(kTradeFileMissing, MessageIcon::Warning, {});
        break;
    case TradeLocation::Kind::Damaged:
        // What is wrong helps a user who rebuilt the ROM find the tool at fault.
        view_.showMessage(location.reason.empty()
                ? std::string(kTradeFileDamaged)
                : std::string(kTradeFileDamaged) + "\n\nWhat is wrong: " + location.reason + ".",
            MessageIcon::Warning, {});
        break;
    case TradeLocation::Kind::ReadFailed:
        // A failed read that carries no error of its own is reported as a device error on the
        // active ROM.
        report(location.error.value_or(FileError::make(FileError::DeviceIoError, activeRomPath_)));
        break;
    }
    return false;
}

// romPath_ is the path last asked for, activeRomPath_ the ROM that commands work on. They differ
// after a refusal, since a refused file leaves the previous ROM in use unless it is that same
// file.
void TradeEditor::openRom(const std::string& path)
{
    romPath_ = path;
    if (romPath_.empty())
        return;

    const TradeRom::Opened opened = TradeRom::open(files_, romPath_);
    gameCode_ = opened.gameCode;
    if (opened.status != TradeRom::Opened::Status::Accepted) {
        dropActiveRomIf(romPath_);
        if (opened.error)
            report(*opened.error);
        else
            view_.showMessage(kUnsupportedRom, MessageIcon::Warning, {});
        return;
    }

    activeRomPath_ = romPath_;
    location_ = opened.location;
    // These names came from the ROM used before. readNames() has to run again before names can be
    // shown or edited.
    names_.reset();
    view_.showGameName(opened.gameName);
    editingEnabled_ = true;
    view_.enableEditing();
    // A failure here is only reported: the ROM stays open and its trades can still be read.
    if (auto failure = files_.resetAttributes(romPath_)) {
        failure->description = "The file could not be made writable. " + failure->description;
        report(*failure);
    }

    // What is shown belongs to the ROM in use: the trade is read again from it.
    if (selectedTrade_) {
        // A missing or damaged trade file is not announced at this point; selectTrade() does that
        // when a trade is chosen.
        if (location_.found())
            loadTrade(*selectedTrade_);
        else
            forgetTrade();
    }
}

// The comparison follows links, so a ROM in use is dropped even when it was refused under another
// path.
void TradeEditor::dropActiveRomIf(const std::string& refusedPath)
{
    // The ROM in use was itself just refused: it is no ROM any more, so no
    // trade command may read or write it.
    if (activeRomPath_.empty() || !files_.sameFile(activeRomPath_, refusedPath))
        return;
    activeRomPath_.clear();
    location_ = {};
    selectedTrade_.reset();
    names_.reset();
    dropEdits();
    view_.showGameName({});
    view_.showSelectedTrade(std::nullopt);
}

void TradeEditor::forgetTrade()
{
    selectedTrade_.reset();
    // With no field known, showLoaded() below clears every list row and the ID text. The active
    // ROM and its location stay.
    known_.clear();
    dropEdits();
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
        // Puts the view back on the trade still loaded, since the user's click has already moved
        // its selection.
        view_.showSelectedTrade(selectedTrade_);
        return;
    }
    if (!foundOrSay(location_)) {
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
    // A read can succeed in part. The fields that were read are shown and stay editable, and the
    // error is reported after them.
    const TradeRom::Loaded loaded = TradeRom::read(files_, activeRomPath_, location_, trade);
    record_ = loaded.record;
    // Edits belong to the trade they were made on and must not carry over to the one just read.
    dropEdits();
    known_.clear();
    for (const auto& info : TradeRecord::fields()) {
        if (loaded.known(info.field))
            known_.insert(info.field);
    }
    showLoaded();
    if (loaded.error)
        report(*loaded.error);
}

void TradeEditor::showLoaded()
{
    for (TradeField field : kTradeFields) {
        const auto value = storedValue(field);
        if (const auto list = listOf(field)) {
            // A value the list has no row for shows as no row; Save keeps it.
            int row = -1;
            if (value) {
                // Read as signed, a stored 65535 becomes -1, which no list has as a row, so
                // nothing is selected.
                const int signedValue = static_cast<std::int16_t>(*value);
                if (rowsOf(*list).hasRow(signedValue))
                    row = signedValue;
            }
            // This is the baseline for hasUnsavedEdits() and saveRom(): a row that differs from it
            // counts as the user's change.
            shownRows_[static_cast<std::size_t>(*list)] = row;
            view_.selectListRow(*list, row);
        } else {
            // The text shows the unsigned value while tradeIdValue_ keeps the signed one: a stored
            // 65535 shows as "65535" and is kept as -1.
            shownIdText_ = value ? std::to_string(*value) : std::string();
            if (value)
                tradeIdValue_ = static_cast<std::int16_t>(*value);
            view_.setIdText(shownIdText_);
        }
    }
}

// Covers only the edits made through setRecordEdits(). Rows and ID text changed in the view are
// not included until they are saved.
TradeRecord TradeEditor::editedRecord() const
{
    TradeRecord out = record_;
    for (RecordField field : edited_)
        out.setValue(field, editedValues_.value(field));
    return out;
}

// Replaces the whole set of record edits, so a field left out of `fields` loses its earlier edit.
// Everything is checked before anything is stored, and a refusal leaves the old edits in place.
std::optional<std::string> TradeEditor::setRecordEdits(
    const TradeRecord& values, const std::set<RecordField>& fields)
{
    if (!selectedTrade_)
        return std::string("Choose a trade first.");
    std::set<RecordField> edited;
    for (RecordField field : fields) {
        const auto& info = TradeRecord::info(field);
        if (isWindowField(field) || !info.editable())
            return std::string(info.subject) + " is not edited here.";
        if (auto problem = TradeRecord::check(field, values.value(field)))
            return problem;
        // Set back to what the ROM holds is no edit at all.
        if (values.value(field) != record_.value(field) || !known_.count(field))
            edited.insert(field);
    }
    edited_ = std::move(edited);
    // The whole record is kept, but only the fields in edited_ are ever taken from it.
    editedValues_ = values;
    return std::nullopt;
}

TradeNames::Reading TradeEditor::readNames()
{
    TradeNames::Reading reading;
    if (activeRomPath_.empty()) {
        reading.problem = kOpenRomFirst;
        return reading;
    }
    reading = TradeRom::readNames(files_, activeRomPath_);
    names_ = reading.names;
    // Without the names there is nothing to compare or write an edit against, so pending name
    // edits go too. A successful reading keeps them.
    if (!names_) {
        nicknameEdit_.reset();
        trainerEdit_.reset();
    }
    return reading;
}

// A pending edit wins over the name read from the ROM. Empty text can also mean that no names or
// no trade are loaded.
std::string TradeEditor::nickname() const
{
    if (nicknameEdit_)
        return *nicknameEdit_;
    if (!names_ || !selectedTrade_)
        return {};
    return (*names_)[TradeNames::nicknameIndex(*selectedTrade_)];
}

std::string TradeEditor::trainerName() const
{
    if (trainerEdit_)
        return *trainerEdit_;
    if (!names_ || !selectedTrade_)
        return {};
    return (*names_)[TradeNames::trainerIndex(*selectedTrade_)];
}

// Both names are judged before either edit is stored. Passing the name the ROM already holds
// withdraws its edit.
std::optional<std::string> TradeEditor::setNameEdits(
    const std::string& nickname, const std::string& trainerName)
{
    if (!selectedTrade_)
        return std::string("Choose a trade first.");
    if (!names_)
        return std::string("The names of this ROM have not been read.");
    const std::size_t nicknameAt = TradeNames::nicknameIndex(*selectedTrade_);
    const std::size_t trainerAt = TradeNames::trainerIndex(*selectedTrade_);
    const bool nicknameChanged = nickname != (*names_)[nicknameAt];
    const bool trainerChanged = trainerName != (*names_)[trainerAt];
    // An unchanged name is not checked, so one that would fail the check does not block editing
    // the other.
    if (nicknameChanged) {
        if (auto problem = TradeNames::check(nicknameAt, nickname); !problem.empty())
            return problem;
    }
    if (trainerChanged) {
        if (auto problem = TradeNames::check(trainerAt, trainerName); !problem.empty())
            return problem;
    }
    nicknameEdit_ = nicknameChanged ? std::optional<std::string>(nickname) : std::nullopt;
    trainerEdit_ = trainerChanged ? std::optional<std::string>(trainerName) : std::nullopt;
    return std::nullopt;
}

// Clears only the edits kept here; rows and ID text in the view stay until showLoaded() sets them.
void TradeEditor::dropEdits()
{
    edited_.clear();
    nicknameEdit_.reset();
    trainerEdit_.reset();
}

bool TradeEditor::hasUnsavedEdits() const
{
    if (!selectedTrade_)
        return false;
    if (!edited_.empty() || nicknameEdit_ || trainerEdit_)
        return true;
    for (TradeList list :
        { TradeList::RequestedSpecies, TradeList::OfferedSpecies, TradeList::HeldItem }) {
        // Rows are compared with what was shown, not with the stored value, so a value without a
        // row does not count as an edit.
        if (view_.selectedListRow(list) != shownRows_[static_cast<std::size_t>(list)])
            return true;
    }
    return view_.idText() != shownIdText_;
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
    if (!foundOrSay(location_))
        return false;

    // Every value is judged before the file is opened. The four fields are
    // written back as read unless the user changed them; one that could not
    // be read is left alone unless the user set it.
    TradeRecord values = record_;
    std::set<RecordField> changed;
    std::array<int, 3> rows {};
    for (TradeField field : kTradeFields) {
        const RecordField target = recordField(field);
        if (const auto list = listOf(field)) {
            const auto index = static_cast<std::size_t>(*list);
            rows[index] = view_.selectedListRow(*list);
            // With row 25 shown and 30 chosen, 30 is stored. If a stored 600 had no row, -1 was
            // shown; left at -1, the field keeps 600 from record_.
            if (rows[index] != shownRows_[index])
                values.setValue(
                    target, static_cast<std::uint16_t>(static_cast<std::int16_t>(rows[index])));
            else if (!known(field))
                continue;
            changed.insert(target);
        }
    }
    const std::string idText = view_.idText();
    // An ID that could not be read shows as empty text and is skipped while it stays so. Otherwise
    // the text must parse: "12.5" rounds to 13, and blank text is refused.
    if (known(TradeField::IdNo) || idText != shownIdText_) {
        const auto id = IdNumber::toFieldValue(idText);
        if (!id) {
            view_.showMessage(kIdOutOfRange, MessageIcon::Warning, {});
            return false;
        }
        values.setValue(RecordField::Id, *id);
        changed.insert(RecordField::Id);
    }
    // These cannot overwrite a value taken from the view, because setRecordEdits() refuses the
    // window's fields.
    for (RecordField field : edited_) {
        values.setValue(field, editedValues_.value(field));
        changed.insert(field);
    }
    if (changed.empty()) {
        view_.showMessage(kNothingToSave, MessageIcon::Warning, {});
        return false;
    }

    // The names first: they are the part that can be refused for want of
    // room, and a refusal must leave the whole trade unwritten.
    if ((nicknameEdit_ || trainerEdit_) && !saveNames())
        return false;

    const TradeRom::Saved saved
        = TradeRom::save(files_, activeRomPath_, location_, trade, values, changed);
    switch (saved.status) {
    case TradeRom::Saved::Status::Saved:
        break;
    case TradeRom::Saved::Status::NotAccepted:
        view_.showMessage(kNoLongerAccepted, MessageIcon::Warning, {});
        return false;
    case TradeRom::Saved::Status::Moved:
        view_.showMessage(kTradeFileMoved, MessageIcon::Warning, {});
        // The new location is adopted, but the loaded record came from the old one. The trade is
        // forgotten so that it is read afresh before another save.
        location_ = saved.location;
        forgetTrade();
        return false;
    case TradeRom::Saved::Status::SizeChanged:
        view_.showMessage(kSizeChanged, MessageIcon::Warning, {});
        return false;
    case TradeRom::Saved::Status::NothingChanged:
        view_.showMessage(kNothingToSave, MessageIcon::Warning, {});
        return false;
    case TradeRom::Saved::Status::Failed:
        report(saved.error.value_or(FileError::make(FileError::DeviceIoError, activeRomPath_)));
        return false;
    }

    // What was written becomes the new baseline, as if just read, so hasUnsavedEdits() turns false
    // without another read.
    for (RecordField field : changed) {
        record_.setValue(field, values.value(field));
        known_.insert(field);
    }
    shownRows_ = rows;
    shownIdText_ = idText;
    dropEdits();
    view_.showMessage(kSaved, MessageIcon::Information, {});
    return true;
}

// Needs names_ and a chosen trade, which a pending name edit implies. The edits go into a copy, so
// a refused or failed write leaves names_ and the edits as they were for another try.
bool TradeEditor::saveNames()
{
    TradeNames::Names names = *names_;
    if (nicknameEdit_)
        names[TradeNames::nicknameIndex(*selectedTrade_)] = *nicknameEdit_;
    if (trainerEdit_)
        names[TradeNames::trainerIndex(*selectedTrade_)] = *trainerEdit_;
    const TradeRom::NamesSaved saved = TradeRom::saveNames(files_, activeRomPath_, names);
    switch (saved.status) {
    case TradeRom::NamesSaved::Status::Saved:
    // Names that already match the file count as success, so the record is still written after
    // them.
    case TradeRom::NamesSaved::Status::Unchanged:
        names_ = names;
        nicknameEdit_.reset();
        trainerEdit_.reset();
        return true;
    case TradeRom::NamesSaved::Status::Refused:
        view_.showMessage(saved.message, MessageIcon::Warning, {});
        return false;
    case TradeRom::NamesSaved::Status::NotAccepted:
        view_.showMessage(kNoLongerAccepted, MessageIcon::Warning, {});
        return false;
    case TradeRom::NamesSaved::Status::Failed:
        report(saved.error.value_or(FileError::make(FileError::DeviceIoError, activeRomPath_)));
        return false;
    }
    return false;
}

} // namespace quendle
