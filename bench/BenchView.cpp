// ours
#include "BenchView.h"
#include "ItemList.h"
#include "PokemonList.h"
#include "TradeEditor.h"

namespace quendle {

void BenchView::showMessage(const std::string& text, MessageIcon, const std::string& title)
{
    if (text == TradeEditor::kSaved)
        ++saved_;
    else
        ++other_;
    last_ = title.empty() ? text : title + ": " + text;
}

int BenchView::listRowCount(TradeList list) const
{
    return list == TradeList::HeldItem ? ItemList::kRowCount : SpeciesList::kRowCount;
}

} // namespace quendle
