// ours
#include "RecordingView.h"
#include "GameList.h"

namespace quendle {

// Keeps whatever the model shows in plain members, so that a test can read it back afterwards.
void RecordingView::showMessage(const std::string& text, MessageIcon icon, const std::string& title)
{
    messages_.push_back({ text, icon, title });
}

void RecordingView::showGameName(const std::string& name)
{
    gameName_ = name;
    ++gameNameShows_;
}

void RecordingView::selectListRow(TradeList list, int row)
{
    // Negative rows are settled before hasRow() is asked.
    rows_[index(list)] = row >= 0 && rowsOf(list).hasRow(row) ? row : -1;
}

void RecordingView::setIdText(const std::string& text)
{
    idText_ = text;
    // A second copy, because userTypeId() overwrites only idText_.
    idFromModel_ = text;
}

int RecordingView::selectedListRow(TradeList list) const { return rows_[index(list)]; }

} // namespace quendle
