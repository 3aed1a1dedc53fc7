#pragma once

// Qt
#include <QColor>
#include <QGroupBox>

namespace quendle {

// A frame whose caption is drawn in its own colour while it is enabled and in
// the style's greyed colour while it is disabled. Only the caption changes:
// the palette is left alone, so the frame's controls keep the system text
// colour. On a background too dark (or too light) for the colour to be read,
// the caption takes a lighter (or darker) shade of it that can be.
class ColouredFrame : public QGroupBox {
    Q_OBJECT
public:
    explicit ColouredFrame(const QString& title, QWidget* parent = nullptr);

    void setCaptionColour(const QColor& colour);
    // Invalid when the caption keeps the system colour.
    QColor captionColour() const { return captionColour_; }
    // The colour the enabled caption is drawn in against the current
    // background: the caption colour, or the nearest shade of it with a
    // contrast ratio of at least 4.5:1.
    QColor shownCaptionColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor captionColour_;
};

} // namespace quendle
