// ours
#include "AboutWindow.h"
#include "WindowTest.h"

// Qt
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QWindow>

// std
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <string>

namespace quendle {

namespace {

    // A control of a fixed layout: its parent there (null: the
    // window's client area), its rectangle in that parent in twips, in the layout's
    // stacking order, topmost first; and the frame that holds it instead, for
    // screen readers, when it is drawn over one.
    struct Placement {
        const char* name;
        const char* parent;
        int left, top, width, height;
        const char* holder = nullptr;

        QRect pixels() const { return QRect(left / 15, top / 15, width / 15, height / 15); }
    };

    const Placement kMainWindow[] = {
        { "Frame6", nullptr, 2520, 3360, 3135, 1815 },
        { "id", "Frame6", 1200, 1320, 1815, 285 },
        { "Combo3", "Frame6", 1200, 840, 1815, 315 },
        { "Combo2", "Frame6", 1200, 360, 1815, 315 },
        { "Label5", "Frame6", 120, 1320, 615, 255 },
        { "Label4", "Frame6", 120, 840, 1095, 255 },
        { "Label3", "Frame6", 120, 360, 975, 255 },
        { "Frame5", nullptr, 2520, 2280, 3135, 855 },
        { "Combo1", "Frame5", 1200, 360, 1815, 315 },
        { "Label2", "Frame5", 120, 360, 975, 255 },
        { "Frame4", nullptr, 240, 3000, 2055, 615, "Frame7" },
        { "header", "Frame4", 120, 240, 1455, 255 },
        { "Frame3", nullptr, 240, 3840, 2055, 615, "Frame7" },
        { "location", "Frame3", 120, 240, 1815, 255 },
        { "Option4", nullptr, 4440, 1800, 975, 255, "Frame2" },
        { "Option3", nullptr, 3120, 1800, 855, 255, "Frame2" },
        { "Option2", nullptr, 1680, 1800, 855, 255, "Frame2" },
        { "Option1", nullptr, 360, 1800, 855, 255, "Frame2" },
        { "Frame1", nullptr, 120, 5280, 5535, 615 },
        { "Label1", "Frame1", 1920, 240, 1695, 255 },
        { "Frame2", nullptr, 120, 1560, 5535, 615 },
        { "Frame7", nullptr, 120, 2520, 2295, 2295 },
        { "Image1", nullptr, 0, 0, 5775, 1455 },
    };

    const Placement kAboutWindow[] = {
        { "Command1", nullptr, 3960, 360, 1215, 375 },
        { "Image1", nullptr, 240, 360, 480, 480 },
        { "Label3", nullptr, 120, 1080, 5295, 735 },
        { "Label2", nullptr, 1440, 600, 1815, 255 },
        { "Label1", nullptr, 1560, 240, 1575, 255 },
    };

    // Whether `top` is painted over `below`: a child over its ancestors, and
    // of two siblings, or the siblings they lie in, the later child.
    bool drawnOver(QWidget* top, QWidget* below)
    {
        if (below->isAncestorOf(top))
            return true;
        if (top->isAncestorOf(below))
            return false;
        for (QWidget* a = top; a->parentWidget(); a = a->parentWidget()) {
            for (QWidget* b = below; b->parentWidget(); b = b->parentWidget()) {
                if (a->parentWidget() == b->parentWidget()) {
                    const QObjectList& siblings = a->parentWidget()->children();
                    return siblings.indexOf(a) > siblings.indexOf(b);
                }
            }
        }
        return false;
    }

    // Checks places on screen, parents and that a control listed earlier is
    // drawn over every later sibling in the layout that it overlaps; those
    // named in `except` are left out.
    template <std::size_t N>
    void expectLayout(QWidget* window, QWidget* client, const Placement (&layout)[N],
        const std::set<std::string>& except = {})
    {
        const auto find = [window](const char* name) {
            return window->findChild<QWidget*>(QString::fromLatin1(name));
        };
        for (std::size_t i = 0; i < N; ++i) {
            const Placement& p = layout[i];
            if (except.count(p.name))
                continue;
            SCOPED_TRACE(p.name);
            QWidget* widget = find(p.name);
            ASSERT_NE(widget, nullptr);
            QWidget* layoutParent = p.parent ? find(p.parent) : client;
            EXPECT_EQ(widget->parentWidget(), p.holder ? find(p.holder) : layoutParent);
            const QPoint origin = layoutParent->mapTo(window, QPoint(0, 0));
            EXPECT_EQ(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()),
                p.pixels().translated(origin));
            EXPECT_TRUE(widget->isVisible());

            for (std::size_t j = i + 1; j < N; ++j) {
                const Placement& below = layout[j];
                if (except.count(below.name) || (p.parent == nullptr) != (below.parent == nullptr)
                    || (p.parent && std::strcmp(p.parent, below.parent) != 0)
                    || !p.pixels().intersects(below.pixels()))
                    continue;
                EXPECT_TRUE(drawnOver(widget, find(below.name)))
                    << p.name << " must be drawn over " << below.name;
            }
        }
    }

    // A window size to try, or none: the size as first shown.
    struct WindowSize {
        int width = 0;
        int height = 0;
    };
    void PrintTo(const WindowSize& size, std::ostream* os)
    {
        if (size.width == 0)
            *os << "asShown";
        else
            *os << size.width << "x" << size.height;
    }

    class GeometryTest : public WindowTest, public ::testing::WithParamInterface<WindowSize> { };

    TEST_P(GeometryTest, MainWindowControlsKeepTheirPlacesWhateverTheWindowSize)
    {
        if (GetParam().width > 0) {
            form->resize(GetParam().width, GetParam().height);
            QTest::qWait(10);
        }
        expectLayout(form.get(), form->centralWidget(), kMainWindow);
    }

    // As first shown, a larger and a smaller window.
    INSTANTIATE_TEST_SUITE_P(Sizes, GeometryTest,
        ::testing::Values(WindowSize {}, WindowSize { 640, 560 }, WindowSize { 220, 180 }));

    const Placement* layoutOf(const char* name)
    {
        for (const Placement& p : kMainWindow) {
            if (std::strcmp(p.name, name) == 0)
                return &p;
        }
        return nullptr;
    }

    QRect onWindow(QWidget* window, QWidget* widget)
    {
        return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    }

    // The part of a frame inside its lines.
    QRect insideLines(QWidget* widget)
    {
        auto* frame = qobject_cast<QGroupBox*>(widget);
        if (!frame)
            return widget->rect();
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        return frame->style()
            ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, frame)
            .adjusted(1, 1, -1, -1);
    }

    struct GameCase {
        const char* code;
        bool moreThanFour;
    };
    void PrintTo(const GameCase& c, std::ostream* os) { *os << c.code; }

    class GameGeometryTest : public WindowTest, public ::testing::WithParamInterface<GameCase> { };

    // Diamond, Pearl and Platinum keep the layout to the pixel. HeartGold and
    // SoulSilver add the list of all trades where nothing else is, and give
    // the game's name and the places the room they need, moving no control.
    TEST_P(GameGeometryTest, EachGameKeepsTheDesignsControlsWhereTheyAre)
    {
        openRom(makeGameRom(QStringLiteral("game.nds"), GetParam().code));
        // The widest place of all, so that the place box is at its tallest.
        if (GetParam().moreThanFour)
            child<QComboBox>("TradeList")->setCurrentIndex(5);
        QWidget* client = form->centralWidget();
        if (!GetParam().moreThanFour) {
            expectLayout(form.get(), client, kMainWindow);
            return;
        }
        const std::set<std::string> grown { "header", "Frame3", "location" };
        expectLayout(form.get(), client, kMainWindow, grown);

        // Grown to the right and downwards only, inside the lines of the
        // frames that hold them.
        for (const std::string& name : grown) {
            SCOPED_TRACE(name);
            QWidget* widget = child(name.c_str());
            const Placement& planned = *layoutOf(name.c_str());
            QWidget* layoutParent = planned.parent ? child(planned.parent) : client;
            EXPECT_EQ(onWindow(form.get(), widget).topLeft(),
                planned.pixels().topLeft() + layoutParent->mapTo(form.get(), QPoint(0, 0)));
            EXPECT_GE(widget->width(), planned.pixels().width());
            EXPECT_GE(widget->height(), planned.pixels().height());
            EXPECT_TRUE(insideLines(widget->parentWidget()).contains(widget->geometry()));
        }
        EXPECT_EQ(child("header")->width(), child("location")->width());
        EXPECT_EQ(child("Frame3")->width(), layoutOf("Frame3")->pixels().width());
        EXPECT_GT(child("Frame3")->height(), layoutOf("Frame3")->pixels().height());

        // The list and its label lie clear of every other control.
        for (const char* added : { "TradeList", "TradeListLabel" }) {
            SCOPED_TRACE(added);
            QWidget* widget = child(added);
            EXPECT_TRUE(widget->isVisible());
            EXPECT_EQ(widget->parentWidget(), client);
            EXPECT_TRUE(client->rect().contains(widget->geometry()));
            for (QWidget* other : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (other != child("TradeList") && other != child("TradeListLabel")
                    && other->isVisible()) {
                    EXPECT_FALSE(other->geometry().intersects(widget->geometry()))
                        << other->objectName().toStdString();
                }
            }
        }
    }

    INSTANTIATE_TEST_SUITE_P(Games, GameGeometryTest,
        ::testing::Values(GameCase { "ADAE", false }, GameCase { "APAE", false },
            GameCase { "CPUE", false }, GameCase { "IPKE", true }, GameCase { "IPGE", true }));

    TEST_F(WindowTest, MainWindowClientAreaIs385By398BelowTheMenuBar)
    {
        QMenuBar* bar = form->menuBar();
        ASSERT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->geometry().topLeft(), QPoint(0, 0));
        EXPECT_EQ(form->centralWidget()->geometry(), QRect(0, bar->height(), 385, 398));
        EXPECT_EQ(form->size(), QSize(385, bar->height() + 398));
    }

    TEST_F(WindowTest, MainWindowIsSizableWithoutAMaximizeButton)
    {
        const Qt::WindowFlags flags = form->windowFlags();
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        // As the window system shows it: the modified mark appears only with edits.
        EXPECT_EQ(form->windowHandle()->title(), QStringLiteral("Pokémon Quendle"));
        EXPECT_FALSE(form->windowIcon().isNull());

        form->resize(500, 500);
        QTest::qWait(10);
        EXPECT_EQ(form->size(), QSize(500, 500));
    }

    TEST_F(WindowTest, BannerIsShownAtItsOwnSize)
    {
        auto* image = child<QLabel>("Image1");
        const QPixmap banner = image->pixmap();
        EXPECT_EQ(banner.size(), QSize(385, 97));
        EXPECT_FALSE(banner.hasAlphaChannel());
        EXPECT_FALSE(image->hasScaledContents());
    }

    TEST_F(WindowTest, AboutWindowControlsSitWhereTheLayoutPutsThem)
    {
        action("mnuAbout")->trigger();
        ASSERT_EQ(aboutWindows().size(), 1);
        AboutWindow* about = aboutWindows().first();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(about));

        EXPECT_EQ(about->size(), QSize(356, 123));
        expectLayout(about, about, kAboutWindow);
        auto* icon = about->findChild<QLabel*>(QStringLiteral("Image1"));
        EXPECT_EQ(icon->pixmap().size(), QSize(32, 32));
        EXPECT_TRUE(icon->pixmap().hasAlphaChannel());

        // Bigger and smaller: nothing moves.
        about->resize(500, 300);
        QTest::qWait(10);
        expectLayout(about, about, kAboutWindow);
    }

} // namespace

} // namespace quendle
