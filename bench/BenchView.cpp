// ours
#include "BenchView.h"
#include "GameList.h"
#include "TradeEditor.h"

namespace quendle {

// Tells a successful save from other messages by its exact text, and keeps the latest with its
// title.
void BenchView::showMessage(const std::string& text, MessageIcon, const std::string& title)
{
    if (text == TradeEditor::kSaved)
        ++saved_;
    else
        ++other_;
    last_ = title.empty() ? text : title + ": " + text;
}

} // namespace quendle
