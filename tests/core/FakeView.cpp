// ours
#include "FakeView.h"
#include "GameList.h"

// std
#include <algorithm>

namespace quendle {

void FakeView::showMessage(const std::string& text, MessageIcon icon, const std::string& title)
{
    messages.push_back({ text, icon, title });
}

void FakeView::selectListRow(TradeList list, int row)
{
    // The list's value is the index, unchecked, so it must stay below the 3 entries of `rows`.
    rows[static_cast<std::size_t>(list)] = row;
}

int FakeView::selectedListRow(TradeList list) const { return rows[static_cast<std::size_t>(list)]; }

bool FakeView::saw(const std::string& text) const
{
    // Matches the whole text against all messages so far, not just the latest; a part of a message
    // doesn't count.
    return std::any_of(
        messages.begin(), messages.end(), [&](const Message& m) { return m.text == text; });
}

bool FakeView::sawTitle(const std::string& title) const
{
    return std::any_of(
        messages.begin(), messages.end(), [&](const Message& m) { return m.title == title; });
}

} // namespace quendle
