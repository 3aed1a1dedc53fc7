// ours
#include "ColouredFrame.h"
#include "WindowTest.h"

// Qt
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>

// std
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace quendle {

namespace {

    // Draws the window's widgets into images and judges their colours pixel by pixel. The frames
    // named here start disabled and opening a ROM enables them, so a test that expects a blue
    // caption has to open one first. One helper counts strongly blue pixels, and another measures
    // how well the bluish pixels of a caption stand out from the background. The last test needs
    // no main window: it compares a coloured frame with a plain group box, image for image.
    const char* const kBlueFrames[]
        = { "Frame2", "Frame3", "Frame4", "Frame5", "Frame6", "Frame7" };

    // Pixels drawn in (nearly) pure blue in the top `rows` rows of the widget.
    int bluePixels(QWidget* widget, int rows)
    {
        // The grab takes in the child widgets too, so a caller that means only the caption has to
        // limit the rows.
        const QImage image = widget->grab().toImage();
        int count = 0;
        for (int y = 0; y < qMin(rows, image.height()); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Grey, black and white have equal channels and cannot pass. Pure blue (0, 0, 255)
                // counts, while an edge pixel blended halfway into white, (128, 128, 255), does
                // not.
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
        // A trade must be chosen first: until then "location" is empty and would pass with no text
        // to look at.
        child<QRadioButton>("Option2")->click();
        for (const char* name : { "Label2", "Label3", "Label4", "Label5", "header", "location",
                 "Option2", "Combo2", "id" }) {
            QWidget* widget = child(name);
            EXPECT_EQ(bluePixels(widget, widget->height()), 0) << name;
        }
    }

    // Contrast ratio as the usual accessibility guidelines define it.
    double luminance(const QColor& c)
    {
        const auto linear = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    }
    // The ratio runs from 1 to 21 whichever colour comes first. Pure blue has luminance 0.0722, so
    // on white it gives 1.05 / 0.1222, about 8.6; on the dark window grey (53, 53, 53), about
    // 0.036, it gives only 1.4.
    double contrast(const QColor& a, const QColor& b)
    {
        const double la = luminance(a);
        const double lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }

    // The best contrast against `background` of the caption's blue pixels:
    // fully covered pixels of the text carry its colour exactly.
    std::optional<double> captionContrast(QWidget* frame, const QColor& background)
    {
        const QImage image = frame->grab().toImage();
        std::optional<double> best;
        for (int y = 0; y < qMin(captionRows(frame), image.height()); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The channels are compared with each other, not with fixed limits as in
                // bluePixels, so a lighter blue such as (100, 160, 255) still counts: 255 - 160 is
                // 95.
                if (c.blue() - c.red() < 60 || c.blue() - c.green() < 60)
                    continue;
                best = std::max(best.value_or(0.0), contrast(c, background));
            }
        }
        return best;
    }

    QPalette darkFusion()
    {
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(53, 53, 53));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Base, QColor(42, 42, 42));
        dark.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::Button, QColor(53, 53, 53));
        dark.setColor(QPalette::ButtonText, Qt::white);
        dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
        dark.setColor(QPalette::HighlightedText, Qt::black);
        // A call without a group sets the role for all groups, so the disabled greys must come
        // after the whites or they would be overwritten.
        dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
        dark.setColor(QPalette::Disabled, QPalette::Text, QColor(127, 127, 127));
        return dark;
    }

    class CaptionContrast : public WindowTest, public ::testing::WithParamInterface<bool> { };

    TEST_P(CaptionContrast, BlueCaptionsAreReadableOnTheBackground)
    {
        const bool dark = GetParam();
        QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
        ASSERT_NE(fusion, nullptr);
        // A widget does not take ownership of the style it is given, so the form is made its
        // parent and deletes it, also in the run that does not set it.
        fusion->setParent(form.get());
        if (dark) {
            form->setStyle(fusion);
            form->setPalette(darkFusion());
        }
        openRom(makeRom(QStringLiteral("a.nds")));
        const QColor background = form->palette().color(QPalette::Window);

        for (const char* name : kBlueFrames) {
            const std::optional<double> ratio = captionContrast(child(name), background);
            ASSERT_TRUE(ratio.has_value()) << name << ": no blue caption";
            EXPECT_GE(*ratio, 4.5) << name;
        }
    }

    INSTANTIATE_TEST_SUITE_P(Palettes, CaptionContrast, ::testing::Values(false, true),
        [](const auto& info) { return std::string(info.param ? "DarkFusion" : "Default"); });

    // A tall frame is painted in bands; it must come out exactly as the style
    // draws a frame in one go, with no row lost or blended twice where two
    // bands meet.
    TEST(ColouredFrameLook, ATallFrameIsDrawnAsTheStyleDrawsItWhole)
    {
        // Declared before the two frames so that it is destroyed after them; the other way round
        // it would delete children that live on the stack.
        QWidget parent;
        ColouredFrame coloured(QStringLiteral("Details"), &parent);
        QGroupBox plain(QStringLiteral("Details"), &parent);
        // Two bands of a row short of the most; two even bands; the main
        // window's Details frame; three bands, the last a row short.
        for (const int height : { 96, 128, 153, 191 }) {
            for (QGroupBox* frame : { static_cast<QGroupBox*>(&coloured), &plain })
                frame->setGeometry(0, 0, 153, height);
            const QImage banded = coloured.grab().toImage();
            EXPECT_EQ(banded.height(), height);
            EXPECT_TRUE(banded == plain.grab().toImage()) << height << " rows";
        }
    }

} // namespace

} // namespace quendle
