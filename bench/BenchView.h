#pragma once

// ours
#include "TradeView.h"

// std
#include <array>
#include <string>

namespace quendle {

// The least view the editing commands can run against: it keeps what they show
// and counts the messages, so a benchmark measures the model and the file
// access alone.
class BenchView : public TradeView {
public:
    void showMessage(const std::string& text, MessageIcon icon, const std::string& title) override;
    void showGameName(const std::string&) override { }
    void showPlaceName(const std::string&) override { }
    void selectListRow(TradeList list, int row) override
    {
        rows_[static_cast<std::size_t>(list)] = row;
    }
    int selectedListRow(TradeList list) const override
    {
        return rows_[static_cast<std::size_t>(list)];
    }
    void showSelectedTrade(std::optional<int> trade) override { shownTrade = trade; }
    std::optional<int> shownTrade;
    void setIdText(const std::string& text) override { id_ = text; }
    std::string idText() const override { return id_; }
    void enableEditing() override { }

    int saved() const { return saved_; }
    int otherMessages() const { return other_; }
    const std::string& lastMessage() const { return last_; }

private:
    std::array<int, 3> rows_ { -1, -1, -1 };
    std::string id_;
    int saved_ = 0;
    int other_ = 0;
    std::string last_;
};

} // namespace quendle
