#pragma once

// Qt
#include <QComboBox>

namespace quendle {

// A list whose rows drop down below it, as DropDownStyle draws them. The
// style is given when the rows first drop down: given earlier, it would have
// every list build its popup while the window starts.
class DropDownList : public QComboBox {
    Q_OBJECT
public:
    // `dropDown` is not owned and outlives the list.
    explicit DropDownList(QStyle* dropDown, QWidget* parent = nullptr);

    void showPopup() override;

private:
    QStyle* dropDown_;
};

} // namespace quendle
