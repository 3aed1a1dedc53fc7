#pragma once

// ours
#include "HexFunctions.h"
#include "TradeTable.h"
#include "TradeView.h"

// std
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace quendle {

// The three editing commands, Open ROM, select trade and Save ROM, against a
// window-free view. The view asks the user for the path; this class never
// opens a dialog and never reads a ROM whole.
class TradeEditor {
public:
    static constexpr const char* kUnsupportedRom = "Unsupported ROM";
    static constexpr const char* kIdOutOfRange = "Please enter an ID number between 0 and 65536.";
    static constexpr const char* kSaved = "Trade Data Saved";
    static constexpr const char* kChooseTrade = "Choose a trade before saving. Nothing was saved.";
    static constexpr const char* kNoLongerAccepted
        = "The file no longer holds the game code of Pokémon Diamond or Pearl. Nothing was saved.";
    static constexpr const char* kOpenRomFirst = "Open a Pokémon Diamond or Pearl ROM first.";
    static constexpr const char* kNothingToSave
        = "The trade's values could not be read and none was changed. Nothing was saved.";

    explicit TradeEditor(TradeView& view);

    // Takes the path the user chose; empty means the dialog was cancelled.
    void openRom(const std::string& path);
    // Loads trade 1 to 4 of the ROM in use into the view.
    void selectTrade(int trade);
    // Writes the view's values into the selected trade of the ROM in use.
    // True only when "Trade Data Saved" was shown.
    bool saveRom();

    // The path the last dialog returned, accepted or not.
    const std::string& romPath() const { return romPath_; }
    // The game code of the last file opened; empty when it held none.
    const std::string& gameCode() const { return gameCode_; }
    // The last file whose game code was accepted: the trade commands act on
    // this one alone, so a refused or cancelled open never redirects a save.
    const std::string& activeRomPath() const { return activeRomPath_; }
    std::optional<int> selectedTrade() const { return selectedTrade_; }
    bool hasRom() const { return !activeRomPath_.empty(); }
    // Whether the view shows values for the selected trade other than those
    // read from (or last saved to) the ROM.
    bool hasUnsavedEdits() const;
    std::int16_t tradeIdValue() const { return tradeIdValue_; }
    bool editingEnabled() const { return editingEnabled_; }

    // The value that Save would write for a list field if its row were left as
    // it is: what was read (or last saved), or nothing when it could not be read.
    std::optional<std::uint16_t> storedValue(TradeField field) const;

    // The list that shows a field; the ID has none.
    static std::optional<TradeList> listOf(TradeField field);

private:
    struct Loaded {
        std::optional<std::uint16_t> value; // as read or last written
        int shownRow = -1; // row the view was given for it
        std::string shownText; // ID text the view was given
    };

    enum class CodeCheck { Accepted, Refused, Failed };
    CodeCheck readGameCode(
        const std::string& path, std::string& code, std::string& name, std::int64_t& size);
    void report(const FileError& error);
    void dropActiveRomIf(const std::string& refusedPath);
    Loaded& loaded(TradeField field) { return loaded_[static_cast<std::size_t>(field)]; }
    bool writeField(int trade, TradeField field, std::uint16_t value);

    TradeView& view_;
    HexFunctions hex_;

    std::string romPath_;
    std::string gameCode_;
    std::string activeRomPath_;
    std::optional<int> selectedTrade_;
    std::int16_t tradeIdValue_ = 0;
    bool editingEnabled_ = false;
    std::array<Loaded, 4> loaded_ {};
};

} // namespace quendle
