#pragma once

// ours
#include "CommitResult.h"
#include "FileSystem.h"
#include "PosixFileSystem.h"
#include "RomHandle.h"
#include "TradeLocator.h"
#include "TradeNames.h"
#include "TradeRecord.h"
#include "TradeTable.h"
#include "TradeView.h"
#include "WindowWords.h"

// std
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace quendle {

// The three editing commands, Open ROM, select trade and Save ROM, against a
// window-free view. The view asks the user for the path; this class never
// opens a dialog and never reads a ROM whole. Each command opens the ROM once
// and ends with one result: what to show, or one message.
class TradeEditor {
public:
    // The window's fixed messages.
    static constexpr const char* kUnsupportedRom = "Unsupported ROM";
    static constexpr const char* kIdOutOfRange = "Please enter an ID number between 0 and 65536.";
    static constexpr const char* kSaved = "Trade Data Saved";
    // Its own, where the fixed ones say nothing.
    static constexpr const char* kChooseTrade = "Choose a trade before saving. Nothing was saved.";
    static constexpr const char* kNothingToSave
        = "The trade's values could not be read and none was changed. Nothing was saved.";
    static constexpr const char* kTradeFileMoved = WindowWords::kTradeFileMoved;
    static constexpr const char* kSizeChanged
        = "The file changed size while saving. Another program is using it; the trade may not "
          "have been saved as shown.";

    explicit TradeEditor(TradeView& view, FileSystem& files = PosixFileSystem::instance(),
        RomHandle::Options options = {});

    // Takes the path the user chose; empty means the dialog was cancelled.
    void openRom(const std::string& path);
    // Loads trade 1 to 4 of the ROM in use into the view.
    void selectTrade(int trade);
    // Writes the view's values into the selected trade of the ROM in use.
    // True only when "Trade Data Saved" was shown.
    bool saveRom();
    // The same into a new file: the ROM in use is copied to `target`'s side,
    // the shown trade's changes go into the copy, which then takes the name;
    // the new file becomes the ROM in use. Empty means the dialog was
    // cancelled. The ROM in use is only read.
    bool saveRomAs(const std::string& target);
    // The shown trade's changes as a BPS patch at `target` against the ROM in
    // use as it is on disk, made in a copy that is removed after. The ROM,
    // the window's edits and the ROM in use stay as they are. Empty means the
    // dialog was cancelled.
    bool saveRomAsPatch(const std::string& target);
    // Whether a Save that changes a trade's species also changes what its
    // trader says (the default).
    void setDialogue(bool on) { dialogue_ = on; }
    bool dialogue() const { return dialogue_; }

    // The path the last dialog returned, accepted or not.
    const std::string& romPath() const { return romPath_; }
    // The game code of the last file opened; empty when it held none.
    const std::string& gameCode() const { return gameCode_; }
    // The last file whose game code was accepted: the trade commands act on
    // this one alone, so a refused or cancelled open never redirects a save.
    const std::string& activeRomPath() const { return activeRomPath_; }
    // Where the trades of the ROM in use were found when it was opened.
    const TradeLocation& location() const { return location_; }
    std::optional<int> selectedTrade() const { return selectedTrade_; }
    std::int16_t tradeIdValue() const { return tradeIdValue_; }
    bool editingEnabled() const { return editingEnabled_; }
    // Whether the view shows values for the selected trade other than those
    // read from (or last saved to) the ROM, or the record has edits of its own.
    bool hasUnsavedEdits() const;

    // The game of the ROM in use, and its rules for names; none before one.
    const GameInfo* game() const { return game_; }
    const TradeNames* nameRules() const { return nameRules_ ? &*nameRules_ : nullptr; }
    // The place of trade 1 to N of the ROM in use, as the game names it.
    std::string placeName(int trade) const;

    // How the last Save ended; Failed before any.
    const CommitResult& lastCommit() const { return lastCommit_; }

    // The selected trade's record as read or last saved, and the fields that
    // could be read at all.
    const TradeRecord& record() const { return record_; }
    const std::set<RecordField>& knownFields() const { return known_; }
    // The record with the unsaved edits of its other fields applied.
    TradeRecord editedRecord() const;
    const std::set<RecordField>& editedFields() const { return edited_; }
    // Keeps the given fields of `values` as unsaved edits of the selected
    // trade, replacing earlier ones; Save ROM writes them with the rest. The
    // four fields of the window are not among them: the view holds those.
    // Refused, with the message for the user and nothing kept, when a value
    // is outside its field's range, a field is one of the four or read-only,
    // or no trade is selected.
    std::optional<std::string> setRecordEdits(
        const TradeRecord& values, const std::set<RecordField>& fields);

    // The names of the ROM in use, read from it now; what is kept as read for
    // the unsaved name edits below. Without names, `problem` says why.
    TradeNames::Reading readNames();
    // The selected trade's nickname and trainer name: the unsaved edit if
    // there is one, else as last read; empty before any read.
    std::string nickname() const;
    std::string trainerName() const;
    // Keeps new names for the selected trade as unsaved edits; Save ROM
    // writes them in place before the record. Refused, with the message and
    // nothing kept, when a name breaks the game's rules or the names were
    // never read.
    std::optional<std::string> setNameEdits(
        const std::string& nickname, const std::string& trainerName);

    // The value that Save would write for a list field if its row were left as
    // it is: what was read (or last saved), or nothing when it could not be read.
    std::optional<std::uint16_t> storedValue(TradeField field) const;

    // The list that shows a field; the ID has none.
    static std::optional<TradeList> listOf(TradeField field);

    static RecordField recordField(TradeField field);
    // One of the four fields the view holds, as opposed to the record's others.
    static bool isWindowField(RecordField field);

private:
    // What a Save wrote from the view, kept as the trade's saved state once
    // the file it went into is the ROM in use.
    struct Written {
        std::array<int, 3> rows {};
        std::string idText;
    };
    // Commits the view's values into the ROM in use (or the copy a Save As
    // fills), saying what went wrong; says nothing of success.
    bool writeShown(Written& out);
    void keepWritten(const Written& written);
    // "Trade Data Saved", and with `committed` what the trader's words became.
    void saySaved(bool committed);
    bool foundOrSay(const TradeLocation& location);
    // The ROM in use, or nothing after saying why; a ROM that no longer holds
    // its game code is told in the words of a Save or of a read.
    std::unique_ptr<RomHandle> openActive(RomHandle::Access access);
    void sayNotices(const RomHandle::Opening& opening);
    // Closes a handle that only read, telling a failure as every other.
    void finish(std::unique_ptr<RomHandle> rom);
    void loadTrade(RomHandle& rom, int trade);
    void showCurrent(RomHandle& rom, int trade);
    bool reportCommit(const CommitResult& result);
    std::string describeOutsideChange(const CommitResult& result) const;
    static std::string describeDialogue(const CommitResult& result);
    void showLoaded();
    void forgetTrade();
    void report(const FileError& error);
    void dropActiveRomIf(const std::string& refusedPath);
    bool known(TradeField field) const { return known_.count(recordField(field)) > 0; }

    TradeView& view_;
    FileSystem& files_;
    RomHandle::Options options_;
    CommitResult lastCommit_;

    std::string romPath_;
    std::string gameCode_;
    std::string activeRomPath_;
    // Where a Save writes while a Save As fills its copy; else empty.
    std::string writePath_;
    bool dialogue_ = true;
    TradeLocation location_;
    const GameInfo* game_ = nullptr;
    std::optional<TradeNames> nameRules_;
    std::optional<int> selectedTrade_;
    std::int16_t tradeIdValue_ = 0;
    bool editingEnabled_ = false;

    // The selected trade as read or last saved, and which of its fields could
    // be read at all: what a Save expects to find under the lock.
    TradeRecord record_;
    std::size_t recordBytes_ = 0;
    std::set<RecordField> known_;
    // What the view was given for it.
    std::array<int, 3> shownRows_ { -1, -1, -1 };
    std::string shownIdText_;
    // Unsaved edits of the record's other fields: the fields, whose values
    // differ from record_, and those values.
    std::set<RecordField> edited_;
    TradeRecord editedValues_;
    // The names as last read or saved, and the selected trade's edits of them.
    std::optional<TradeNames::Names> names_;
    std::optional<std::string> nicknameEdit_;
    std::optional<std::string> trainerEdit_;
    void dropEdits();
};

} // namespace quendle
