#pragma once

// Qt
#include <QProxyStyle>

namespace quendle {

// The application's style, except that a list's rows drop down below it a few
// at a time instead of popping up over it as tall as the screen; the species
// and item lists have hundreds of rows.
class DropDownStyle : public QProxyStyle {
    Q_OBJECT
public:
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
        const QWidget* widget = nullptr, QStyleHintReturn* returnData = nullptr) const override;
};

} // namespace quendle
