// ours
#include "ColouredFrame.h"

// Qt
#include <QStyleOptionGroupBox>
#include <QStylePainter>

namespace quendle {

ColouredFrame::ColouredFrame(const QString& title, QWidget* parent)
    : QGroupBox(title, parent)
{
}

void ColouredFrame::setCaptionColour(const QColor& colour)
{
    captionColour_ = colour;
    update();
}

void ColouredFrame::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    if (captionColour_.isValid() && (option.state & QStyle::State_Enabled)) {
        // Some styles take the caption colour from textColor, others from the
        // window text of the option's palette: set both.
        option.textColor = captionColour_;
        option.palette.setColor(QPalette::WindowText, captionColour_);
    }
    painter.drawComplexControl(QStyle::CC_GroupBox, option);
}

} // namespace quendle
