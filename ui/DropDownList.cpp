// ours
#include "DropDownList.h"

namespace quendle {

// Keeps the given style aside and sets it just before the popup is shown.
DropDownList::DropDownList(QStyle* dropDown, QWidget* parent)
    : QComboBox(parent)
    , dropDown_(dropDown)
{
}

void DropDownList::showPopup()
{
    if (style() != dropDown_)
        setStyle(dropDown_);
    QComboBox::showPopup();
}

} // namespace quendle
