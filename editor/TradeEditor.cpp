// ours
#include "TradeEditor.h"
#include "IdNumber.h"
#include "PlaceTable.h"
#include "RomCopy.h"
#include "RomPatch.h"

// std
#include <vector>

namespace quendle {

// Moves one trade at a time between a ROM file and the window, and works out what the user changed
// by comparing the window with what was last shown there. openRom settles the ROM in use,
// selectTrade loads a trade's record and shown values, and the save methods turn the differences
// into a ChangeSet and commit it. The ROM is opened anew for each piece of work, and no handle is
// kept between calls. Saving has two stages: writeShown writes the file, and keepWritten then
// makes the written values the new basis for comparison. Saving to a copy or a patch uses the same
// writeShown, with writePath_ pointing it at the copy.
TradeEditor::TradeEditor(TradeView& view, FileSystem& files, RomHandle::Options options)
    : view_(view)
    , files_(files)
    , options_(options)
{
}

// Trades count from 1 and the place table from 0, so trade 1 reads entry 0.
std::string TradeEditor::placeName(int trade) const
{
    if (!game_)
        return {};
    return PlaceTable::shown(game_->family, trade - 1);
}

// Callers run this before they test the handle, so notices and warnings appear even when the ROM
// could not be opened.
void TradeEditor::sayNotices(const RomHandle::Opening& opening)
{
    for (const std::string& notice : opening.notices)
        view_.showMessage(notice, MessageIcon::Information, {});
    for (const std::string& warning : opening.warnings)
        view_.showMessage(warning, MessageIcon::Warning, {});
}

// Takes the handle over so that a failing close is reported to the user. A null handle is accepted
// and does nothing.
void TradeEditor::finish(std::unique_ptr<RomHandle> rom)
{
    if (!rom)
        return;
    if (auto failure = rom->close())
        report(*failure);
}

// Returns null only after telling the user why, so callers just stop. A ROM must be in use, since
// the refusal texts read game_.
std::unique_ptr<RomHandle> TradeEditor::openActive(RomHandle::Access access)
{
    RomHandle::Opening opening;
    // writePath_ is set only while a copy is being edited. It redirects writing alone; reading
    // still goes to the ROM in use.
    const std::string& path = access == RomHandle::Access::ReadWrite && !writePath_.empty()
        ? writePath_
        : activeRomPath_;
    auto rom = RomHandle::open(files_, path, access, opening, options_);
    sayNotices(opening);
    if (rom)
        return rom;
    // A refusal that carries an error skips this branch and is reported as that error, with the
    // opening's message put in front of it.
    if (opening.status == RomHandle::Opening::Status::Refused && !opening.error) {
        view_.showMessage(access == RomHandle::Access::ReadWrite
                ? WindowWords::noLongerAccepted(*game_)
                : WindowWords::noLongerARom(*game_),
            MessageIcon::Warning, {});
    } else if (opening.error) {
        FileError error = *opening.error;
        if (!opening.message.empty())
            error.description = opening.message + " " + error.description;
        report(error);
    } else {
        view_.showMessage(opening.message, MessageIcon::Warning, {});
    }
    return nullptr;
}

// No value means the field is shown as text, not as a list; showLoaded and writeShown choose their
// branch by this.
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

// Tells setRecordEdits which fields the window itself holds. Those are saved from the window's
// rows and text, so accepting them there as well would give one field two sources.
bool TradeEditor::isWindowField(RecordField field)
{
    for (TradeField shown : kTradeFields) {
        if (recordField(shown) == field)
            return true;
    }
    return false;
}

// No value means the field was not read, which keeps it apart from a stored 0.
std::optional<std::uint16_t> TradeEditor::storedValue(TradeField field) const
{
    if (!known(field))
        return std::nullopt;
    return static_cast<std::uint16_t>(record_.value(recordField(field)));
}

void TradeEditor::report(const FileError& error)
{
    // Fixed: the title is "Error: " and the number, the text the system's words.
    view_.showMessage(
        error.description, MessageIcon::None, "Error: " + std::to_string(error.number));
}

// Callers check activeRomPath_ first: it is empty whenever game_ is null, and the message for a
// missing or damaged file reads game_.
bool TradeEditor::foundOrSay(const TradeLocation& location)
{
    switch (location.kind) {
    case TradeLocation::Kind::FixedOffsets:
    case TradeLocation::Kind::FileTable:
        return true;
    case TradeLocation::Kind::NotFound:
    case TradeLocation::Kind::Damaged:
        // What is wrong helps a user who rebuilt the ROM find the tool at fault.
        view_.showMessage(WindowWords::tradeFile(*game_, location), MessageIcon::Warning, {});
        break;
    case TradeLocation::Kind::ReadFailed:
        // A failed read that brought no error of its own is reported as a device error on the ROM
        // in use.
        report(location.error.value_or(FileError::make(FileError::DeviceIoError, activeRomPath_)));
        break;
    }
    return false;
}

// romPath_ takes the new path at once, activeRomPath_ only after a successful open. A ROM that
// fails to open therefore leaves the previous one in use, unless both are the same file.
void TradeEditor::openRom(const std::string& path)
{
    romPath_ = path;
    if (romPath_.empty())
        return;

    RomHandle::Opening opening;
    auto rom = RomHandle::open(files_, romPath_, RomHandle::Access::Read, opening, options_);
    sayNotices(opening);
    gameCode_ = opening.gameCode;
    if (!rom) {
        // Done before the message, so the window no longer shows the refused ROM while the user
        // reads it.
        dropActiveRomIf(romPath_);
        if (opening.status == RomHandle::Opening::Status::Refused)
            view_.showMessage(kUnsupportedRom, MessageIcon::Warning, {});
        else if (opening.error) {
            FileError error = *opening.error;
            if (!opening.message.empty())
                error.description = opening.message + " " + error.description;
            report(error);
        } else
            view_.showMessage(opening.message, MessageIcon::Warning, {});
        return;
    }

    activeRomPath_ = romPath_;
    location_ = rom->location();
    // The pointer is used long after this handle is closed, so the game it refers to must outlive
    // the handle.
    game_ = &rom->game();
    nameRules_.emplace(rom->game());
    // Names read from the previous ROM must not be compared with this one's; readNames fetches
    // them again on request.
    names_.reset();
    view_.showGameName(rom->gameName());
    std::vector<std::string> places;
    for (int trade = 1; trade <= rom->tradeCount(); ++trade)
        places.push_back(rom->placeName(trade));
    view_.showTrades(places, game_->family);
    editingEnabled_ = true;
    view_.enableEditing();
    // A failure here is reported but does not undo the opening: the ROM stays in use and editing
    // stays enabled.
    if (auto failure = files_.resetAttributes(romPath_)) {
        failure->description = "The file could not be made writable. " + failure->description;
        report(*failure);
    }

    // What is shown belongs to the ROM in use: the trade is read again from it.
    if (selectedTrade_) {
        // Trade 7 of HeartGold is no trade of Diamond.
        if (location_.hasTrade(*selectedTrade_)) {
            // placeName reads game_, which by now is the new ROM's, so the same trade number can
            // get another place.
            view_.showPlaceName(placeName(*selectedTrade_));
            loadTrade(*rom, *selectedTrade_);
        } else {
            forgetTrade();
        }
    }
    // Closed last, because loadTrade reads through this handle.
    finish(std::move(rom));
}

// Asks the file system whether both paths are the same file instead of comparing their text. With
// no ROM in use it does nothing.
void TradeEditor::dropActiveRomIf(const std::string& refusedPath)
{
    // The ROM in use was itself just refused: it is no ROM any more, so no
    // trade command may read or write it, and nothing of it stays on show.
    if (activeRomPath_.empty() || !files_.sameFile(activeRomPath_, refusedPath))
        return;
    // Path, location, game and name rules go together: the other methods take a non-empty
    // activeRomPath_ as proof that game_ and nameRules_ are set.
    activeRomPath_.clear();
    location_ = {};
    game_ = nullptr;
    nameRules_.reset();
    names_.reset();
    view_.showGameName({});
    forgetTrade();
}

// The state is emptied before showLoaded runs. With no field known, that call sets every list to
// row -1 and clears the ID text, and these blanks become the values later edits are compared with.
void TradeEditor::forgetTrade()
{
    selectedTrade_.reset();
    known_.clear();
    record_ = {};
    recordBytes_ = 0;
    dropEdits();
    view_.showSelectedTrade(std::nullopt);
    view_.showPlaceName({});
    showLoaded();
}

// Numbers out of range are ignored without a word. When a choice is turned down later, the
// previous trade is shown again, because the window may already have moved to the new one.
void TradeEditor::selectTrade(int trade)
{
    // The trades of the ROM in use; before one, those the window always has.
    const int count = location_.found() ? location_.count : TradeTable::kTradeCount;
    if (trade < 1 || trade > count)
        return;
    if (activeRomPath_.empty()) {
        view_.showMessage(WindowWords::openRomFirst(), MessageIcon::Warning, {});
        view_.showSelectedTrade(selectedTrade_);
        return;
    }
    if (!foundOrSay(location_)) {
        view_.showSelectedTrade(selectedTrade_);
        return;
    }
    if (!location_.hasTrade(trade)) {
        view_.showSelectedTrade(selectedTrade_);
        return;
    }
    auto rom = openActive(RomHandle::Access::Read);
    if (!rom) {
        // As a failed read: the trade is chosen, and nothing of it is known.
        view_.showPlaceName(placeName(trade));
        // The choice is kept although the read failed, so the user can still set values; fields
        // left alone are not written, since none is known.
        selectedTrade_ = trade;
        view_.showSelectedTrade(trade);
        record_ = {};
        recordBytes_ = 0;
        known_.clear();
        dropEdits();
        showLoaded();
        return;
    }
    // Rebuilt since it was opened: the trades are where the file has them now.
    location_ = rom->location();
    // The location comes from the file as it is now, so it is judged again even though the
    // remembered one passed above.
    if (!foundOrSay(location_)) {
        forgetTrade();
        return;
    }
    view_.showPlaceName(placeName(trade));
    selectedTrade_ = trade;
    view_.showSelectedTrade(trade);
    loadTrade(*rom, trade);
    finish(std::move(rom));
}

// Replaces everything held about the shown trade, pending edits included. A partial read is
// accepted: the fields that arrived are marked known and the rest show as blank.
void TradeEditor::loadTrade(RomHandle& rom, int trade)
{
    const RomHandle::TradeRead& loaded = rom.trade(trade);
    record_ = loaded.record;
    // Counts the record bytes that were really read, for the comparison made at the next save. A
    // file that ends inside the record keeps its count, say 20 bytes; any other error sets it to
    // 0.
    recordBytes_
        = loaded.error && loaded.error->number != FileError::InputPastEnd ? 0 : loaded.available;
    dropEdits();
    known_.clear();
    // The list of fields depends on the game's record format, so a field this format lacks never
    // becomes known.
    for (const auto& info : TradeRecord::fields(game_->recordFormat())) {
        if (loaded.known(info.field))
            known_.insert(info.field);
    }
    // The window is brought up to date before the error is reported, so the message appears over
    // the values it concerns.
    showLoaded();
    if (loaded.error)
        report(*loaded.error);
}

// Sets the window and the remembered rows and text together. If one were set without the other,
// hasUnsavedEdits would report a change the user never made.
void TradeEditor::showLoaded()
{
    for (TradeField field : kTradeFields) {
        const auto value = storedValue(field);
        if (const auto list = listOf(field)) {
            // A value the list has no row for shows as no row; Save keeps it.
            int row = -1;
            if (value) {
                // Rows are signed: a stored 65535 is looked up as row -1, and 40000 as -25536.
                const int signedValue = static_cast<std::int16_t>(*value);
                if (rowsOf(*list, game_ ? game_->family : GameFamily::DiamondPearl)
                        .hasRow(signedValue))
                    row = signedValue;
            }
            shownRows_[static_cast<std::size_t>(*list)] = row;
            view_.selectListRow(*list, row);
        } else {
            // The text shows the unsigned value while tradeIdValue_ holds the signed one: 40000 is
            // shown as "40000" and kept as -25536. An unread ID clears the text but leaves
            // tradeIdValue_ as it was.
            shownIdText_ = value ? std::to_string(*value) : std::string();
            if (value)
                tradeIdValue_ = static_cast<std::int16_t>(*value);
            view_.setIdText(shownIdText_);
        }
    }
}

// Lays the pending record edits over the values read from the ROM. Changes still standing in the
// window's lists or ID text are not included.
TradeRecord TradeEditor::editedRecord() const
{
    TradeRecord out = record_;
    for (RecordField field : edited_)
        out.setValue(field, editedValues_.value(field));
    return out;
}

// All or nothing: the fields are checked into a local set, and the first problem returns before
// any member changes. On success the new set replaces the old one, so a field left out of `fields`
// loses its earlier edit.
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
        if (auto problem = TradeRecord::check(field, values.value(field), game_->recordFormat()))
            return problem;
        // Set back to what the ROM holds is no edit at all.
        if (values.value(field) != record_.value(field) || !known_.count(field))
            edited.insert(field);
    }
    // A field that was never read stays in the set even if its value equals the one in record_,
    // because that value did not come from the ROM.
    edited_ = std::move(edited);
    // The whole record is copied, but only the fields in edited_ are ever read from it.
    editedValues_ = values;
    return std::nullopt;
}

// Reads all names of the ROM in use and keeps them as the basis for name edits. If the ROM cannot
// be opened, names read earlier stay.
TradeNames::Reading TradeEditor::readNames()
{
    TradeNames::Reading reading;
    if (activeRomPath_.empty()) {
        reading.problem = WindowWords::openRomFirst();
        return reading;
    }
    auto rom = openActive(RomHandle::Access::Read);
    if (!rom) {
        reading.problem = "The names could not be read.";
        return reading;
    }
    reading = rom->names();
    names_ = reading.names;
    finish(std::move(rom));
    // Without names there is nothing to compare an edit with, so pending name edits are dropped
    // too.
    if (!names_) {
        nicknameEdit_.reset();
        trainerEdit_.reset();
    }
    return reading;
}

// A pending edit comes before the ROM's own name. Empty text can mean that no names were read or
// no trade is chosen.
std::string TradeEditor::nickname() const
{
    if (nicknameEdit_)
        return *nicknameEdit_;
    if (!names_ || !selectedTrade_)
        return {};
    return (*names_)[nameRules_->nicknameIndex(*selectedTrade_)];
}

std::string TradeEditor::trainerName() const
{
    if (trainerEdit_)
        return *trainerEdit_;
    if (!names_ || !selectedTrade_)
        return {};
    return (*names_)[nameRules_->trainerIndex(*selectedTrade_)];
}

// Only a name that differs from the ROM's is checked, so an existing name that breaks the rules
// does not block a change to the other one. Both checks come before either edit is stored.
std::optional<std::string> TradeEditor::setNameEdits(
    const std::string& nickname, const std::string& trainerName)
{
    if (!selectedTrade_)
        return std::string("Choose a trade first.");
    if (!names_)
        return std::string("The names of this ROM have not been read.");
    const std::size_t nicknameAt = nameRules_->nicknameIndex(*selectedTrade_);
    const std::size_t trainerAt = nameRules_->trainerIndex(*selectedTrade_);
    const bool nicknameChanged = nickname != (*names_)[nicknameAt];
    const bool trainerChanged = trainerName != (*names_)[trainerAt];
    if (nicknameChanged) {
        if (auto problem = nameRules_->check(nicknameAt, nickname); !problem.empty())
            return problem;
    }
    if (trainerChanged) {
        if (auto problem = nameRules_->check(trainerAt, trainerName); !problem.empty())
            return problem;
    }
    // Typing the ROM's own name back removes the edit instead of storing an equal one.
    nicknameEdit_ = nicknameChanged ? std::optional<std::string>(nickname) : std::nullopt;
    trainerEdit_ = trainerChanged ? std::optional<std::string>(trainerName) : std::nullopt;
    return std::nullopt;
}

// Covers only the edits kept in this class. Changes in the lists and the ID text live in the
// window and last until showLoaded overwrites them. editedValues_ may stay, since edited_ decides
// what is read from it.
void TradeEditor::dropEdits()
{
    edited_.clear();
    nicknameEdit_.reset();
    trainerEdit_.reset();
}

// Edits sit in two places: those handed over through the setters, and the window's own rows and
// text. The ID is compared as text, so "00123" in place of "123" counts as unsaved.
bool TradeEditor::hasUnsavedEdits() const
{
    if (!selectedTrade_)
        return false;
    if (!edited_.empty() || nicknameEdit_ || trainerEdit_)
        return true;
    for (TradeList list :
        { TradeList::RequestedSpecies, TradeList::OfferedSpecies, TradeList::HeldItem }) {
        if (view_.selectedListRow(list) != shownRows_[static_cast<std::size_t>(list)])
            return true;
    }
    return view_.idText() != shownIdText_;
}

bool TradeEditor::saveRom()
{
    Written written;
    if (!writeShown(written))
        return false;
    keepWritten(written);
    saySaved(true);
    return true;
}

// Writes the shown trade and fills `out` only on success. It leaves the record and the shown
// values as they were, because saveRomAs may still fail afterwards and the edits must then count
// as unsaved.
bool TradeEditor::writeShown(Written& out)
{
    if (activeRomPath_.empty()) {
        view_.showMessage(WindowWords::openRomFirst(), MessageIcon::Warning, {});
        return false;
    }
    // Without a trade file there is no trade to choose: say why, not "choose".
    if (!foundOrSay(location_))
        return false;
    if (!selectedTrade_) {
        view_.showMessage(kChooseTrade, MessageIcon::Warning, {});
        return false;
    }
    const int trade = *selectedTrade_;

    // Every value is judged before the file is opened. The four fields are
    // written back as shown unless the user changed them; one that could not
    // be read is left alone unless the user set it.
    ChangeSet changes;
    // Indexed by list like shownRows_, so that keepWritten can copy it over whole.
    std::array<int, 3> rows {};
    for (TradeField field : kTradeFields) {
        const RecordField target = recordField(field);
        if (const auto list = listOf(field)) {
            const auto index = static_cast<std::size_t>(*list);
            rows[index] = view_.selectedListRow(*list);
            // The cast through a signed 16-bit value reverses the one in showLoaded: row -1 is
            // written as 65535. A row the user did not touch takes its value from record_, so a
            // stored value without a row is not replaced by -1.
            if (rows[index] != shownRows_[index])
                changes.setField(trade, target,
                    static_cast<std::uint16_t>(static_cast<std::int16_t>(rows[index])));
            else if (known(field))
                changes.setField(trade, target, record_.value(target));
        }
    }
    const std::string idText = view_.idText();
    // An ID that was read is checked even when unchanged. One that could not be read is checked
    // only if the user typed something, so blank text does not stop the save.
    if (known(TradeField::IdNo) || idText != shownIdText_) {
        const auto id = IdNumber::toFieldValue(idText);
        if (!id) {
            view_.showMessage(kIdOutOfRange, MessageIcon::Warning, {});
            return false;
        }
        changes.setField(trade, RecordField::Id, *id);
    }
    for (RecordField field : edited_)
        changes.setField(trade, field, editedValues_.value(field));
    if (nicknameEdit_)
        changes.setName(nameRules_->nicknameIndex(trade), *nicknameEdit_);
    if (trainerEdit_)
        changes.setName(nameRules_->trainerIndex(trade), *trainerEdit_);
    // Fields that were read are always put in, so this happens only when none of the window's
    // fields could be read and the user set nothing.
    if (changes.empty()) {
        view_.showMessage(kNothingToSave, MessageIcon::Warning, {});
        return false;
    }
    changes.setDialogue(dialogue_);
    // What was shown is what the file must still hold, or the user is asked.
    changes.expectRecord(trade, record_, recordBytes_);
    // Expectations are set only for names about to be replaced; an outside change to another name
    // is no conflict here.
    if (names_) {
        if (nicknameEdit_)
            changes.expectName(
                nameRules_->nicknameIndex(trade), (*names_)[nameRules_->nicknameIndex(trade)]);
        if (trainerEdit_)
            changes.expectName(
                nameRules_->trainerIndex(trade), (*names_)[nameRules_->trainerIndex(trade)]);
    }

    // Runs again only after the user chose to overwrite. Each round opens the file anew, since the
    // round before closed it, and checks the location again.
    for (;;) {
        auto rom = openActive(RomHandle::Access::ReadWrite);
        if (!rom)
            return false;
        // Rebuilt since the trade was read: what is shown belongs elsewhere.
        if (rom->location().kind != location_.kind
            || rom->location().recordOffsets != location_.recordOffsets) {
            view_.showMessage(kTradeFileMoved, MessageIcon::Warning, {});
            location_ = rom->location();
            forgetTrade();
            return false;
        }
        lastCommit_ = rom->commit(changes);
        for (const std::string& notice : lastCommit_.notices)
            view_.showMessage(notice, MessageIcon::Warning, {});
        // A failed close matters here only if the commit succeeded, as the data may then not have
        // been written. After any other outcome the commit's own result is the one to report. The
        // file is closed before the user is asked anything.
        if (auto closed = rom->close(); closed
            && (lastCommit_.status == CommitResult::Status::Saved
                || lastCommit_.status == CommitResult::Status::Unchanged)) {
            report(*closed);
            return false;
        }
        if (lastCommit_.status != CommitResult::Status::Conflict)
            break;
        switch (view_.askAboutOutsideChange(describeOutsideChange(lastCommit_))) {
        case OutsideChangeAnswer::Overwrite:
            // With nothing left to expect, the next commit writes without comparing. `continue`
            // leaves the switch and restarts the loop.
            changes.dropExpectations();
            continue;
        case OutsideChangeAnswer::ShowCurrent:
            if (auto again = openActive(RomHandle::Access::Read))
                showCurrent(*again, trade);
            // The window now shows the file's values with the user's changes on top; nothing was
            // written, so the user has to save again.
            return false;
        case OutsideChangeAnswer::Cancel:
            return false;
        }
    }
    if (!reportCommit(lastCommit_))
        return false;
    out.rows = rows;
    out.idText = idText;
    return true;
}

// Makes the last commit the new basis for comparison, so it must run before another commit
// replaces lastCommit_. Fields written without ever having been read become known here.
void TradeEditor::keepWritten(const Written& written)
{
    for (const auto& field : lastCommit_.fields) {
        record_.setValue(field.field, field.after);
        known_.insert(field.field);
    }
    if (names_) {
        for (const auto& name : lastCommit_.names)
            (*names_)[name.index] = name.after;
    }
    // These are the rows and text the change set was built from, not a fresh reading of the
    // window.
    shownRows_ = written.rows;
    shownIdText_ = written.idText;
    dropEdits();
}

// `committed` is false when a copy was made without writing a trade. lastCommit_ then belongs to
// an earlier save, and its dialogue must not be announced again.
void TradeEditor::saySaved(bool committed)
{
    view_.showMessage(kSaved, MessageIcon::Information, {});
    if (!committed)
        return;
    if (const std::string said = describeDialogue(lastCommit_); !said.empty())
        view_.showMessage(said, MessageIcon::Information, {});
}

// Builds up to three parts: texts changed, texts left alone, and where the message archive went. A
// blank line goes before a part only if another precedes it, and the result is empty when there is
// nothing to tell.
std::string TradeEditor::describeDialogue(const CommitResult& result)
{
    std::string written;
    std::string left;
    for (const auto& text : result.dialogue) {
        if (text.written)
            written += "\n\nBefore: " + text.before + "\nAfter: " + text.after;
        else
            left += "\n\n" + text.before;
    }
    std::string out;
    if (!written.empty())
        out = "What the trader says was changed with the species:" + written;
    if (!left.empty())
        out += std::string(out.empty() ? "" : "\n\n")
            + "These texts name the species too but are not this trade's; they were left as they "
              "are:"
            + left;
    // An equal offset before and after means the archive grew in place. Otherwise it moved, and
    // archiveReclaimed decides whether its old place is mentioned.
    if (result.archiveMoved)
        out += std::string(out.empty() ? "" : "\n\n")
            + (result.archiveFrom.offset == result.archiveTo.offset
                    ? "The message archive grew where it stands, at the end of the ROM's files"
                    : result.archiveReclaimed
                    ? "The message archive grew and was moved to free space in the ROM; its old "
                      "place is padding again"
                    : "The message archive grew and was moved to free space in the ROM")
            + (result.grownBy > 0
                    ? "; the ROM grew by " + std::to_string(result.grownBy) + " bytes."
                    : ".");
    return out;
}

// Makes a copy under a working name, writes the shown trade into it, gives it its final name and
// only then switches to it. Until that switch, each failure leaves the old ROM in use and the
// edits pending. An empty target is passed over in silence.
bool TradeEditor::saveRomAs(const std::string& target)
{
    if (target.empty())
        return false;
    if (activeRomPath_.empty()) {
        view_.showMessage(WindowWords::openRomFirst(), MessageIcon::Warning, {});
        return false;
    }
    RomCopy copy(files_, activeRomPath_, target, options_.lockWait);
    if (const std::string why = copy.refusal(); !why.empty()) {
        view_.showMessage(
            "The ROM was not saved as " + target + ": " + why + ".", MessageIcon::Warning, {});
        return false;
    }
    // Opened first so that a save cut short is rolled back before the copy.
    if (auto rom = openActive(RomHandle::Access::Read))
        finish(std::move(rom));
    else
        return false;
    if (auto failure = copy.begin()) {
        failure->description += " " + target + " was not written.";
        report(*failure);
        return false;
    }
    // The shown trade's changes go into the copy, with every check of a Save;
    // they count as saved, and are said to be, only once the copy has its
    // name.
    std::optional<Written> written;
    // With no trade chosen, or none found in this ROM, the copy is made without changes.
    if (selectedTrade_ && location_.found()) {
        writePath_ = copy.part();
        Written shown;
        const bool ok = writeShown(shown);
        // Cleared before the result is tested; left set, it would send the next ordinary save into
        // the copy.
        writePath_.clear();
        if (!ok)
            return false;
        written = shown;
    }
    // Can fail before or after the copy got its name, and named() picks the matching wording. In
    // both cases the old ROM stays in use.
    if (auto failure = copy.finish()) {
        failure->description += " " + target
            + (copy.named() ? " may not have reached the disk." : " was not written.");
        report(*failure);
        return false;
    }
    // From now on the new file is the ROM in use.
    romPath_ = target;
    activeRomPath_ = target;
    // Held back until the copy is the ROM in use, since only there are the edits saved.
    if (written)
        keepWritten(*written);
    saySaved(written.has_value());
    return true;
}

// Builds the patch from the ROM in use and an edited copy. keepWritten is not called, because the
// ROM itself has not changed: the edits still count as unsaved afterwards.
bool TradeEditor::saveRomAsPatch(const std::string& target)
{
    if (target.empty())
        return false;
    if (activeRomPath_.empty()) {
        view_.showMessage(WindowWords::openRomFirst(), MessageIcon::Warning, {});
        return false;
    }
    // The edits are made in a copy beside the patch, which never takes a name.
    RomCopy edited(files_, activeRomPath_, target + ".quendle-edited", options_.lockWait);
    if (const std::string why = edited.refusal(); !why.empty()) {
        view_.showMessage(
            "The patch was not saved as " + target + ": " + why + ".", MessageIcon::Warning, {});
        return false;
    }
    if (auto rom = openActive(RomHandle::Access::Read))
        finish(std::move(rom));
    else
        return false;
    if (auto failure = edited.begin()) {
        failure->description += " " + target + " was not written.";
        report(*failure);
        return false;
    }
    if (selectedTrade_ && location_.found()) {
        writePath_ = edited.part();
        Written shown;
        const bool ok = writeShown(shown);
        writePath_.clear();
        if (!ok)
            return false;
    }
    // With no trade written, the two files compared here have had no edit between them.
    const RomPatch::Outcome made
        = RomPatch::make(files_, activeRomPath_, edited.part(), target, options_.lockWait);
    switch (made.status) {
    case RomPatch::Status::Done:
        view_.showMessage(
            WindowWords::patchSaved(target, activeRomPath_), MessageIcon::Information, {});
        return true;
    case RomPatch::Status::Refused:
        view_.showMessage("The patch was not saved as " + target + ": " + made.problem + ".",
            MessageIcon::Warning, {});
        return false;
    case RomPatch::Status::Failed:
        break;
    }
    // Only a failed patch gets here. made.written tells a patch that was written but perhaps not
    // stored from one that was not written at all.
    FileError error = made.error.value_or(FileError::make(FileError::PathFileAccessError, target));
    error.description
        += " " + target + (made.written ? " may not have reached the disk." : " was not written.");
    report(error);
    return false;
}

void TradeEditor::showCurrent(RomHandle& rom, int trade)
{
    // The user's changes stay; every value the user left alone now shows
    // what the file holds.
    const std::array<int, 3> userRows { view_.selectedListRow(TradeList::RequestedSpecies),
        view_.selectedListRow(TradeList::OfferedSpecies),
        view_.selectedListRow(TradeList::HeldItem) };
    // Everything is copied out before loadTrade, which overwrites the window, the shown values and
    // the pending edits.
    const std::array<int, 3> oldShown = shownRows_;
    const std::string userId = view_.idText();
    const std::string oldId = shownIdText_;
    const auto edited = edited_;
    const auto values = editedValues_;
    const auto nickname = nicknameEdit_;
    const auto trainer = trainerEdit_;
    loadTrade(rom, trade);
    // Names are refreshed only if they had been read before, and a failed reading keeps the older
    // ones.
    if (names_) {
        const auto& reading = rom.names();
        if (reading.names)
            names_ = reading.names;
    }
    for (TradeList list :
        { TradeList::RequestedSpecies, TradeList::OfferedSpecies, TradeList::HeldItem }) {
        const auto index = static_cast<std::size_t>(list);
        // Shown 25, user chose 30, file now holds 28: loadTrade makes 28 the shown row, and 30 is
        // put back as a change against it. Had the user left 25 alone, the list would stay at 28.
        if (userRows[index] != oldShown[index])
            view_.selectListRow(list, userRows[index]);
    }
    if (userId != oldId)
        view_.setIdText(userId);
    edited_.clear();
    for (RecordField field : edited) {
        // An edit that equals what the file now holds is no longer a change and is dropped.
        if (values.value(field) != record_.value(field))
            edited_.insert(field);
    }
    editedValues_ = values;
    nicknameEdit_ = nickname;
    trainerEdit_ = trainer;
}

// Needs a chosen trade. A difference is described by its field or by its name index, and one with
// neither adds no line.
std::string TradeEditor::describeOutsideChange(const CommitResult& result) const
{
    std::string text = "Another program has changed trade " + std::to_string(*selectedTrade_)
        + " since it was shown here:";
    for (const auto& difference : result.differences) {
        if (difference.field) {
            std::string subject(TradeRecord::info(*difference.field).subject);
            // Raises an ASCII first letter only, as the subject starts a line here: 'h' becomes
            // 'H'.
            if (!subject.empty() && subject[0] >= 'a' && subject[0] <= 'z')
                subject[0] = static_cast<char>(subject[0] - 'a' + 'A');
            text += "\n" + subject + ": " + std::to_string(difference.shown) + " shown here, "
                + std::to_string(difference.now) + " in the file now";
        } else if (difference.nameIndex) {
            text += "\n" + nameRules_->label(*difference.nameIndex) + ": \"" + difference.shownName
                + "\" shown here, \"" + difference.nowName + "\" in the file now";
        }
    }
    return text
        + "\n\nNothing was saved. Show the trade as it is now (your changes are kept), or "
          "overwrite it with what is shown here?";
}

// True means the file holds what was asked for, whether or not anything had to be written. Planned
// and Conflict return false without a message; writeShown has already put a conflict to the user.
bool TradeEditor::reportCommit(const CommitResult& result)
{
    switch (result.status) {
    case CommitResult::Status::Saved:
    case CommitResult::Status::Unchanged:
        return true;
    case CommitResult::Status::Planned:
    case CommitResult::Status::Conflict:
        return false;
    case CommitResult::Status::Refused:
        break;
    case CommitResult::Status::Failed: {
        // A changed size has its own message and is tested first, so it is not reported as a file
        // error.
        if (result.reason == CommitResult::Reason::SizeChanged) {
            view_.showMessage(kSizeChanged, MessageIcon::Warning, {});
            return false;
        }
        FileError error
            = result.error.value_or(FileError::make(FileError::DeviceIoError, activeRomPath_));
        if (!result.message.empty())
            error.description += "\n\n" + result.message;
        report(error);
        return false;
    }
    }
    // Only a refusal reaches this point, since the other results have returned above.
    switch (result.reason) {
    case CommitResult::Reason::PastEnd:
        report(FileError::make(FileError::WritePastEnd, activeRomPath_));
        break;
    default:
        view_.showMessage(WindowWords::refusal(result, *game_), MessageIcon::Warning, {});
        break;
    }
    // Rebuilt since it was read: the trades are where the file has them now.
    if (result.reason == CommitResult::Reason::TradesMoved
        || result.reason == CommitResult::Reason::NamesMoved) {
        // If the ROM cannot be opened again the old location stays, but the trade is forgotten
        // either way, so its values cannot be written to a place they no longer belong to.
        if (auto rom = openActive(RomHandle::Access::Read))
            location_ = rom->location();
        forgetTrade();
    }
    return false;
}

} // namespace quendle
