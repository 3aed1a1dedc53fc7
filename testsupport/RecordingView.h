#pragma once

// ours
#include "TradeView.h"

// std
#include <array>
#include <string>
#include <vector>

namespace quendle {

// Stands in for the main window: holds what the model shows, takes the user's
// edits, and records every message box instead of opening one.
class RecordingView : public TradeView {
public:
    struct Message {
        std::string text;
        MessageIcon icon = MessageIcon::None;
        std::string title;
    };

    // What the model calls. Rows behave as a drop-down list's: a row it does
    // not have selects nothing.
    void showMessage(const std::string& text, MessageIcon icon, const std::string& title) override;
    void showGameName(const std::string& name) override;
    void showPlaceName(const std::string& name) override { placeName_ = name; }
    void selectListRow(TradeList list, int row) override;
    int selectedListRow(TradeList list) const override;
    void showSelectedTrade(std::optional<int> trade) override { shownTrade = trade; }
    std::optional<int> shownTrade;
    void setIdText(const std::string& text) override;
    std::string idText() const override { return idText_; }
    void enableEditing() override { editingEnabled_ = true; }
    // The question is a word to the user like any box: kept with the
    // messages, and answered Cancel, so nothing is written.
    OutsideChangeAnswer askAboutOutsideChange(const std::string& text) override
    {
        showMessage(text, MessageIcon::Warning, {});
        return OutsideChangeAnswer::Cancel;
    }

    // What the user does in the window.
    void userSelectRow(TradeList list, int row) { rows_[index(list)] = row; }
    void userTypeId(const std::string& text) { idText_ = text; }

    const std::vector<Message>& messages() const { return messages_; }
    const std::string& gameName() const { return gameName_; }
    int gameNameShows() const { return gameNameShows_; }
    const std::string& placeName() const { return placeName_; }
    bool editingEnabled() const { return editingEnabled_; }
    // The ID text as the model last set it, before any typing.
    const std::string& idTextFromModel() const { return idFromModel_; }

private:
    static std::size_t index(TradeList list) { return static_cast<std::size_t>(list); }

    std::vector<Message> messages_;
    std::string gameName_;
    int gameNameShows_ = 0;
    std::string placeName_;
    std::array<int, 3> rows_ { -1, -1, -1 };
    std::string idText_;
    std::string idFromModel_;
    bool editingEnabled_ = false;
};

} // namespace quendle
