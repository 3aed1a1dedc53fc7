/*
 * Lets tests run code that talks to a TradeView without a window. What the code shows is stored in
 * public fields, which a test reads directly or through `saw` and `sawTitle`. In the other
 * direction, a test sets `id`, `rows` or `outsideAnswer` before the call, and the code under test
 * gets them back as if a user had entered them. Messages and questions pile up over the object's
 * life, so an earlier step's entries are still there later.
 */
#pragma once

// ours
#include "TradeView.h"

// std
#include <array>
#include <string>
#include <vector>

namespace quendle {

// Stands in for the main window: keeps what the model shows and records every
// message instead of opening a box.
class FakeView : public TradeView {
public:
    struct Message {
        std::string text;
        MessageIcon icon;
        std::string title;
    };

    void showMessage(const std::string& text, MessageIcon icon, const std::string& title) override;
    void showGameName(const std::string& name) override { gameName = name; }
    void showPlaceName(const std::string& name) override { placeName = name; }
    void selectListRow(TradeList list, int row) override;
    int selectedListRow(TradeList list) const override;
    void showSelectedTrade(std::optional<int> trade) override { shownTrade = trade; }
    // Empty both before the first call and after a call that shows no trade, so the two can't be
    // told apart here.
    std::optional<int> shownTrade;
    void setIdText(const std::string& text) override { id = text; }
    std::string idText() const override { return id; }
    void enableEditing() override { ++enableCount; }
    OutsideChangeAnswer askAboutOutsideChange(const std::string& text) override
    {
        outsideQuestions.push_back(text);
        return outsideAnswer;
    }
    // Cancel unless a test chooses otherwise; it must be set before the question is asked.
    OutsideChangeAnswer outsideAnswer = OutsideChangeAnswer::Cancel;
    std::vector<std::string> outsideQuestions;

    bool saw(const std::string& text) const;
    bool sawTitle(const std::string& title) const;

    std::string gameName;
    std::string placeName;
    // One row per list, with -1 in each until a row is selected.
    std::array<int, 3> rows { -1, -1, -1 };
    std::string id;
    // A count rather than a flag, so a test can also see editing enabled twice.
    int enableCount = 0;
    std::vector<Message> messages;
};

} // namespace quendle
