// ours
#include "ColouredFrame.h"

// Qt
#include <QPaintEvent>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

// std
#include <algorithm>
#include <cmath>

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

namespace {

    // Relative luminance and contrast ratio as the usual accessibility
    // guidelines define them.
    double luminance(const QColor& colour)
    {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
            + 0.0722 * channel(colour.blueF());
    }

    double contrast(const QColor& a, const QColor& b)
    {
        const double la = luminance(a);
        const double lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }

    QColor mixed(const QColor& from, const QColor& to, double share)
    {
        return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * share),
            static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * share),
            static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * share));
    }

    constexpr double kReadableContrast = 4.5;

    // Qt's raster engine shares a fill of 96 rows or more among the threads
    // of its pool, which it starts on first use, and waits for them. For the
    // border picture stretched over a tall frame that costs far more than
    // the fill itself: half a millisecond of the main window's first frame.
    // Painted in as few bands as keep each fill below that, every fill stays
    // on this thread and every pixel comes out the same.
    constexpr int kMostBandRows = 95;

} // namespace

QColor ColouredFrame::shownCaptionColour() const
{
    if (!captionColour_.isValid())
        return captionColour_;
    const QColor background = palette().color(QPalette::Window);
    if (contrast(captionColour_, background) >= kReadableContrast)
        return captionColour_;
    // Towards white on a dark background, towards black on a light one.
    const QColor end = luminance(background) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    constexpr int kSteps = 64;
    for (int step = 1; step <= kSteps; ++step) {
        const QColor shade = mixed(captionColour_, end, static_cast<double>(step) / kSteps);
        if (contrast(shade, background) >= kReadableContrast)
            return shade;
    }
    return end;
}

void ColouredFrame::paintEvent(QPaintEvent* event)
{
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    if (captionColour_.isValid() && (option.state & QStyle::State_Enabled)) {
        // Some styles take the caption colour from textColor, others from the
        // window text of the option's palette: set both.
        const QColor shown = shownCaptionColour();
        option.textColor = shown;
        option.palette.setColor(QPalette::WindowText, shown);
    }
    const QRect area = event->rect();
    const int bands = (area.height() + kMostBandRows - 1) / kMostBandRows;
    if (bands <= 1) {
        painter.drawComplexControl(QStyle::CC_GroupBox, option);
        return;
    }
    const int rows = (area.height() + bands - 1) / bands;
    for (int top = area.top(); top <= area.bottom(); top += rows) {
        painter.setClipRect(
            QRect(area.left(), top, area.width(), std::min(rows, area.bottom() + 1 - top)));
        painter.drawComplexControl(QStyle::CC_GroupBox, option);
    }
}

} // namespace quendle
