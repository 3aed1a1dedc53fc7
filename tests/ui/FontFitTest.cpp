// ours
#include "AboutWindow.h"
#include "AllTradesList.h"
#include "GameRomFixture.h"
#include "GameTable.h"
#include "PlaceTable.h"
#include "TradeTable.h"
#include "WindowFont.h"
#include "WindowTest.h"

// Qt
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTest>

// std
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quendle {

namespace {

    // Checks that captions, game names and place names fit the controls that show them, by
    // measuring the text in the control's own font against the box that the layout or the style
    // leaves for it. The static helpers of the fixture do the measuring, and the tests pick the
    // controls and supply or show the texts. The helpers use EXPECT checks that name the control,
    // so one run reports the misfits together instead of stopping at the first. Font families are
    // checked as well, because a width measured in some other face would say nothing about the
    // intended one. The tests that depend on a game open its ROM before they measure.
    std::string str(const QString& text) { return text.toStdString(); }

    // Each caption is measured in the font the control really draws with,
    // against the part of its box that is on screen.
    class FontFitTest : public WindowTest {
    protected:
        // The result is in the widget's own coordinates: the parent's rectangle is shifted back by
        // the widget's position and then intersected. A widget 100 wide at x = 50 in a parent 120
        // wide keeps 70 visible pixels. Only the direct parent clips here, and the widget must
        // have one.
        static QRect visibleRect(const QWidget* widget)
        {
            return widget->rect().intersected(
                widget->parentWidget()->rect().translated(-widget->pos()));
        }

        static void expectFamilyIsArialCompatible(const QWidget* widget)
        {
            // QFontInfo tells which font was really matched, while the font object itself only
            // holds the request. Liberation Sans has the same advance widths as Arial, so either
            // face gives the same line widths.
            const QString family = QFontInfo(widget->font()).family();
            EXPECT_TRUE(
                family == QStringLiteral("Liberation Sans") || family == QStringLiteral("Arial"))
                << str(widget->objectName()) << " is drawn in " << str(family);
        }

        // The text is passed in rather than read from the label, so a text can be measured without
        // being shown. It is measured as a single line; an exact fit passes.
        static void expectLabelFits(const QLabel* label, const QString& text)
        {
            SCOPED_TRACE(str(label->objectName()) + ": " + str(text));
            const QFontMetrics metrics(label->font());
            // Both rectangles are in label coordinates, so they can be intersected directly. What
            // remains is the area inside the label's margins that the parent does not cut off.
            const QRect box = visibleRect(label).intersected(label->contentsRect());
            EXPECT_LE(metrics.horizontalAdvance(text), box.width());
            EXPECT_LE(metrics.height(), box.height());
        }

        // Reads the text from the label, so the caller has to show it there first.
        static void expectWrappedLabelFits(const QLabel* label)
        {
            SCOPED_TRACE(str(label->objectName()));
            const QFontMetrics metrics(label->font());
            // Wrapped where the label wraps it, then held against what shows.
            const QRect contents = label->contentsRect();
            // The height of 10000 only leaves room for as many lines as wrapping produces.
            // Wrapping uses the full contents width, not the visible part: in a label 120 wide
            // with 100 visible, a line of 110 wraps well but fails the width check below. A single
            // word wider than the label cannot be broken and fails there too.
            const QRect needed = metrics.boundingRect(QRect(0, 0, contents.width(), 10000),
                Qt::TextWordWrap | Qt::AlignLeft, label->text());
            const QRect box = visibleRect(label).intersected(contents);
            EXPECT_LE(needed.width(), box.width());
            EXPECT_LE(needed.height(), box.height());
        }

        static void expectRadioFits(const QRadioButton* option)
        {
            SCOPED_TRACE(str(option->objectName()));
            QStyleOptionButton styleOption;
            styleOption.initFrom(option);
            styleOption.text = option->text();
            const QRect text = option->style()->subElementRect(
                QStyle::SE_RadioButtonContents, &styleOption, option);
            const QFontMetrics metrics(option->font());
            // The style's text area must itself lie inside the button, otherwise a text could fit
            // the area and still be cut off at the button's edge.
            EXPECT_TRUE(option->rect().contains(text));
            EXPECT_LE(metrics.horizontalAdvance(option->text()), text.width());
            EXPECT_LE(metrics.height(), text.height());
        }

        // The caption must fit the frame's width and stay clear of the
        // frame's controls.
        static void expectFrameCaptionFits(const QGroupBox* frame)
        {
            SCOPED_TRACE(str(frame->objectName()));
            QStyleOptionGroupBox styleOption;
            // initFrom fills in only the general widget state. The title, line width, parts and
            // alignment belong to group boxes and are set by hand, since the style places the
            // caption from them.
            styleOption.initFrom(frame);
            styleOption.text = frame->title();
            styleOption.lineWidth = 1;
            styleOption.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            styleOption.textAlignment = frame->alignment();
            const QRect caption = frame->style()->subControlRect(
                QStyle::CC_GroupBox, &styleOption, QStyle::SC_GroupBoxLabel, frame);
            const QFontMetrics metrics(frame->font());
            EXPECT_LE(metrics.horizontalAdvance(frame->title()), caption.width());
            EXPECT_TRUE(frame->rect().contains(caption));
            // Only direct children are compared, because their geometry is in the frame's
            // coordinates, the same as the caption rectangle. Deeper descendants have another
            // origin.
            for (const QWidget* control : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                EXPECT_FALSE(caption.intersects(control->geometry())) << str(control->objectName());
        }

        static void expectRowsFit(const QComboBox* list)
        {
            SCOPED_TRACE(str(list->objectName()));
            QStyleOptionComboBox styleOption;
            styleOption.initFrom(list);
            // The edit field is the part of the box left for text beside the arrow, and a style
            // may lay it out differently for an editable box.
            styleOption.editable = list->isEditable();
            const QRect field = list->style()->subControlRect(
                QStyle::CC_ComboBox, &styleOption, QStyle::SC_ComboBoxEditField, list);
            const QFontMetrics metrics(list->font());
            EXPECT_LE(metrics.height(), field.height());
            // An empty list passes this loop without a check, so the height of the field is tested
            // before it.
            for (int row = 0; row < list->count(); ++row)
                EXPECT_LE(metrics.horizontalAdvance(list->itemText(row)), field.width())
                    << str(list->itemText(row));
        }
    };

    TEST_F(FontFitTest, MainWindowCaptionsFitTheirBoxes)
    {
        // The laid-out controls, and the popups where the lists draw their rows.
        for (QWidget* widget : form->centralWidget()->findChildren<QWidget*>()) {
            // Leaves out unnamed widgets and the helper widgets that Qt creates inside its own
            // controls under names beginning with qt_.
            if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(u"qt_"))
                expectFamilyIsArialCompatible(widget);
        }
        // Qt creates the drop-down view of a combo box on demand, so the search above may not meet
        // it. Asking for the view makes sure that it exists.
        for (const char* name : { "Combo1", "Combo2", "Combo3" })
            expectFamilyIsArialCompatible(child<QComboBox>(name)->view());
        for (const char* name : { "Label1", "Label2", "Label3", "Label4", "Label5" }) {
            auto* label = child<QLabel>(name);
            expectLabelFits(label, label->text());
        }
        // The texts the commands put into the two empty labels.
        for (const char* code : { "ADAE", "APAE" })
            expectLabelFits(
                child<QLabel>("header"), QString::fromStdString(*TradeTable::gameName(code)));
        // Trades are numbered from 1 here, hence the inclusive bound. These names must fit on one
        // line, while the places of an opened game may wrap.
        for (int trade = 1; trade <= TradeTable::kTradeCount; ++trade)
            expectLabelFits(
                child<QLabel>("location"), QString::fromStdString(TradeTable::placeName(trade)));

        for (const char* name : { "Option1", "Option2", "Option3", "Option4" })
            expectRadioFits(child<QRadioButton>(name));
        for (const char* name : { "Frame2", "Frame3", "Frame4", "Frame5", "Frame6", "Frame7" })
            expectFrameCaptionFits(child<QGroupBox>(name));
        for (const char* name : { "Combo1", "Combo2", "Combo3" })
            expectRowsFit(child<QComboBox>(name));

        auto* id = child<QLineEdit>("id");
        const QFontMetrics metrics(id->font());
        const QRect field = id->contentsRect();
        // 65535 is the largest unsigned 16-bit number. The digits of Arial share one width, so no
        // other number of up to five digits needs more room.
        EXPECT_LE(metrics.horizontalAdvance(QStringLiteral("65535")), field.width());
        EXPECT_LE(metrics.height(), field.height());
    }

    // The window names the face instead of asking for Arial; it must get the
    // very face, size and rendering a request for Arial gets.
    TEST_F(FontFitTest, MainWindowDrawsInTheFaceArialResolvesTo)
    {
        const QFont shown = form->centralWidget()->font();
        const QFont asked = WindowFont::standard();
        // Compares the resolved fonts, since two different requests may end in the same face.
        const QFontInfo shownInfo(shown);
        const QFontInfo askedInfo(asked);
        EXPECT_EQ(str(shownInfo.family()), str(askedInfo.family()));
        EXPECT_EQ(str(shownInfo.styleName()), str(askedInfo.styleName()));
        EXPECT_EQ(shownInfo.pixelSize(), askedInfo.pixelSize());
        EXPECT_EQ(shownInfo.weight(), askedInfo.weight());
        EXPECT_EQ(shownInfo.italic(), askedInfo.italic());

        // Equal font descriptions can still hide different rendering, so the same text is painted
        // with both fonts and compared pixel by pixel. Bold is tried separately because it can
        // come from another font file.
        const auto drawn = [](const QFont& font, bool bold) {
            QImage image(400, 40, QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined pixels; without the fill, the comparison could fail on
            // leftovers around the text.
            image.fill(Qt::white);
            QFont used = font;
            used.setBold(bold);
            QPainter painter(&image);
            painter.setFont(used);
            painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("Offered Pok\u00e9mon \u2014 ID No. 65535, Hold Item:"));
            return image;
        };
        for (const bool bold : { false, true })
            EXPECT_TRUE(drawn(shown, bold) == drawn(asked, bold)) << (bold ? "bold" : "regular");
    }

    TEST_F(FontFitTest, EveryGamesNameFitsTheHeader)
    {
        for (const GameInfo* game = GameTable::begin(); game != GameTable::end(); ++game) {
            const std::string name(game->displayName);
            // Shown before it is measured, so that the label has whatever font and size it takes
            // on for this name.
            form->showGameName(name);
            expectLabelFits(child<QLabel>("header"), QString::fromStdString(name));
        }
    }

    class GameFontFitTest : public FontFitTest,
                            public ::testing::WithParamInterface<const char*> { };

    // With each family's ROM open: its places, its items and its trades'
    // names in the list of all trades.
    TEST_P(GameFontFitTest, TheGamesTextsFitTheirBoxes)
    {
        const GameInfo& game = GameRomFixture::game(GetParam());
        // Opened before anything is measured, because the form may give the place box another size
        // for some games.
        openRom(makeGameRom(QStringLiteral("game.nds"), GetParam()));
        for (int record = 0; record < game.tradeCount; ++record) {
            // Records count from 0. The place has to be shown first, as the wrapped check reads
            // the label's own text.
            form->showPlaceName(PlaceTable::shown(game.family, record));
            expectWrappedLabelFits(child<QLabel>("location"));
        }
        expectRowsFit(child<QComboBox>("Combo3"));

        auto* list = child<QComboBox>("TradeList");
        // A game whose list of all trades stays hidden is finished here and passes.
        if (!list->isVisible())
            return;
        // Closed, a row shows its number; dropped down, all of it.
        QStyleOptionComboBox styleOption;
        styleOption.initFrom(list);
        const QRect field = list->style()->subControlRect(
            QStyle::CC_ComboBox, &styleOption, QStyle::SC_ComboBoxEditField, list);
        const QFontMetrics metrics(list->font());
        list->showPopup();
        QAbstractItemView* rows = list->view();
        // Row rectangles are read from the open popup, so the test stops here if it did not
        // appear.
        ASSERT_TRUE(rows->isVisible());
        expectFamilyIsArialCompatible(rows);
        // Allows for the padding that Qt's common item drawing puts on both sides of a row's text:
        // a style margin of 2 gives 2 * (2 + 1) = 6 pixels.
        const int margin
            = 2 * (rows->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, rows) + 1);
        for (int row = 0; row < list->count(); ++row) {
            SCOPED_TRACE(str(list->itemText(row)));
            // Rows count from 0 but trades from 1, so row 0 is measured with the closed text of
            // trade 1.
            EXPECT_LE(metrics.horizontalAdvance(AllTradesList::closedText(row + 1)), field.width());
            EXPECT_LE(metrics.horizontalAdvance(list->itemText(row)) + margin,
                rows->visualRect(rows->model()->index(row, 0)).width());
        }
        list->hidePopup();
    }

    // One game code stands for each family, so the test runs three times.
    INSTANTIATE_TEST_SUITE_P(Families, GameFontFitTest, ::testing::Values("ADAE", "CPUE", "IPKE"));

    TEST_F(FontFitTest, AboutWindowCaptionsFitTheirBoxes)
    {
        action("mnuAbout")->trigger();
        ASSERT_EQ(aboutWindows().size(), 1);
        AboutWindow* about = aboutWindows().first();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(about));

        for (QWidget* widget : about->findChildren<QWidget*>())
            expectFamilyIsArialCompatible(widget);
        for (const char* name : { "Label1", "Label2" }) {
            // Searched from the About window, because the main window has controls with the same
            // names.
            auto* label = about->findChild<QLabel*>(QString::fromLatin1(name));
            expectLabelFits(label, label->text());
        }
        // The description wraps at word breaks; it must not need more lines
        // than the label's height holds, nor reach past the window's edge.
        expectWrappedLabelFits(about->findChild<QLabel*>(QStringLiteral("Label3")));

        auto* ok = about->findChild<QPushButton*>(QStringLiteral("Command1"));
        const QFontMetrics metrics(ok->font());
        const int margin = ok->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, ok);
        // The margin is taken off twice in width but once in height. With a margin of 6, a button
        // of 81 by 25 leaves 69 by 19 for the caption.
        EXPECT_LE(metrics.horizontalAdvance(ok->text()) + 2 * margin, ok->width());
        EXPECT_LE(metrics.height() + margin, ok->height());
    }

} // namespace

} // namespace quendle
