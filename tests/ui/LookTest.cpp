// ours
#include "WindowTest.h"

// Qt
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>

// std
#include <gtest/gtest.h>
#include <string>

namespace quendle {

namespace {

    const char* const kBlueFrames[]
        = { "Frame2", "Frame3", "Frame4", "Frame5", "Frame6", "Frame7" };

    // Pixels drawn in (nearly) pure blue in the top `rows` rows of the widget.
    int bluePixels(QWidget* widget, int rows)
    {
        const QImage image = widget->grab().toImage();
        int count = 0;
        for (int y = 0; y < qMin(rows, image.height()); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.blue() >= 200 && c.red() <= 80 && c.green() <= 80)
                    ++count;
            }
        }
        return count;
    }

    int captionRows(QWidget* frame) { return QFontMetrics(frame->font()).height() + 2; }

    TEST_F(WindowTest, FrameCaptionsAreBlueWhileEnabledAndGreyedWhileDisabled)
    {
        for (const char* name : kBlueFrames) {
            QWidget* frame = child(name);
            EXPECT_EQ(bluePixels(frame, captionRows(frame)), 0) << name << " while disabled";
        }

        openRom(makeRom(QStringLiteral("a.nds")));
        for (const char* name : kBlueFrames) {
            QWidget* frame = child(name);
            EXPECT_GT(bluePixels(frame, captionRows(frame)), 0) << name << " while enabled";
        }
    }

    TEST_F(WindowTest, ControlsInsideBlueFramesKeepTheSystemTextColour)
    {
        openRom(makeRom(QStringLiteral("a.nds")));
        child<QRadioButton>("Option2")->click();
        for (const char* name : { "Label2", "Label3", "Label4", "Label5", "header", "location",
                 "Option2", "Combo2", "id" }) {
            QWidget* widget = child(name);
            EXPECT_EQ(bluePixels(widget, widget->height()), 0) << name;
        }
    }

} // namespace

} // namespace quendle
