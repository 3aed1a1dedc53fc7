// ours
#include "AboutWindow.h"
#include "Version.h"
#include "WindowTest.h"

// Qt
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

// std
#include <gtest/gtest.h>
#include <ostream>

namespace quendle {

namespace {

    // Drives the About window from the main window's own menu action and checks its flags, texts,
    // fonts, icon, focus, ways of closing and lifetime. Tests start from showAbout, which triggers
    // the action, expects exactly one About window and waits until it is active, so that focus
    // checks and key presses reach it. A closed window is hidden first and destroyed later, so
    // tests that care about destruction call deleteClosedWindows and hold the window in a
    // QPointer, which turns null by itself. The last test runs the real event loop instead.
    class AboutTest : public WindowTest {
    protected:
        // Help, About, then waits for the window to be up and active.
        AboutWindow* showAbout()
        {
            action("mnuAbout")->trigger();
            const QList<AboutWindow*> windows = aboutWindows();
            EXPECT_EQ(windows.size(), 1);
            // EXPECT records a failure but does not return, and ASSERT cannot be used in a
            // function that returns a value, so the empty list needs its own way out before
            // first().
            if (windows.isEmpty())
                return nullptr;
            AboutWindow* about = windows.first();
            EXPECT_TRUE(QTest::qWaitForWindowActive(about));
            return about;
        }

        static QString labelText(AboutWindow* about, const char* name)
        {
            auto* label = about->findChild<QLabel*>(QString::fromLatin1(name));
            EXPECT_NE(label, nullptr) << name;
            // A missing label fails the test by name and then reads as empty text, so the caller
            // is not stopped by a null pointer.
            return label ? label->text() : QString();
        }
    };

    TEST_F(AboutTest, IsAnIndependentWindowWithoutMinimizeOrMaximize)
    {
        AboutWindow* about = showAbout();
        ASSERT_NE(about, nullptr);
        // Qt hides and deletes a child window along with its parent. Having no parent is what lets
        // About outlive the main window on screen.
        EXPECT_EQ(about->parentWidget(), nullptr);
        EXPECT_TRUE(about->isWindow());
        EXPECT_EQ(about->windowModality(), Qt::NonModal);
        EXPECT_TRUE(about->testAttribute(Qt::WA_DeleteOnClose));
        EXPECT_EQ(about->windowTitle(), QStringLiteral("About"));
        EXPECT_FALSE(about->windowIcon().isNull());
        const Qt::WindowFlags flags = about->windowFlags();
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    }

    TEST_F(AboutTest, ShowsTitleVersionAndTheDescription)
    {
        AboutWindow* about = showAbout();
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(
            labelText(about, "Label1"), QStringLiteral("Quendle v") + QLatin1String(kVersion));
        const QString description = labelText(about, "Label3");
        const QString first = QStringLiteral(
            "A tool to edit the in-game trades in Pokémon Diamond and Pearl ROMs.");
        // An ASSERT, because the mid() below cuts by the length of this prefix; the one extra
        // character it skips is the space checked here.
        ASSERT_TRUE(description.startsWith(first + u' ')) << description.toStdString();
        // One paragraph: the acknowledgements sentence follows on the same line.
        const QString rest = description.mid(first.size() + 1);
        EXPECT_FALSE(rest.isEmpty());
        EXPECT_FALSE(description.contains(u'\n'));
        EXPECT_TRUE(rest.endsWith(u'.'));
        EXPECT_FALSE(labelText(about, "Label2").isEmpty());
    }

    TEST_F(AboutTest, LabelsUseArialAtEightQuarterPoints)
    {
        AboutWindow* about = showAbout();
        ASSERT_NE(about, nullptr);
        for (const char* name : { "Label1", "Label2", "Label3" }) {
            SCOPED_TRACE(name);
            const QFont font = about->findChild<QLabel*>(QString::fromLatin1(name))->font();
            EXPECT_EQ(font.family(), QStringLiteral("Arial"));
            // pointSizeF keeps the quarter point, which the integer pointSize could not show.
            EXPECT_DOUBLE_EQ(font.pointSizeF(), 8.25);
            EXPECT_EQ(font.weight(), QFont::Normal);
            EXPECT_FALSE(font.italic());
            EXPECT_FALSE(font.underline());
            EXPECT_FALSE(font.strikeOut());
        }
    }

    // The icon is a tile on a transparent ground: around the tile the
    // window's own background shows, whatever its colour.
    TEST_F(AboutTest, TheIconSitsOnTheWindowsBackground)
    {
        AboutWindow* about = showAbout();
        ASSERT_NE(about, nullptr);
        // One light and one dark ground: an icon with a background colour painted into it could
        // match one of them but not both.
        for (const QColor background : { QColor(239, 239, 239), QColor(53, 53, 53) }) {
            QPalette palette = about->palette();
            palette.setColor(QPalette::Window, background);
            about->setPalette(palette);
            auto* icon = about->findChild<QLabel*>(QStringLiteral("Image1"));
            // The window is grabbed, cut to the label's rectangle, so its background is painted
            // beneath the icon and pixel (0, 0) is the icon's own corner.
            const QImage shown = about->grab(icon->geometry()).toImage();
            // Also guards the fixed pixel positions below: on a display with a scale of 2 the grab
            // would be 64 by 64.
            ASSERT_EQ(shown.size(), QSize(32, 32));
            EXPECT_EQ(shown.pixelColor(0, 0), background) << background.name().toStdString();
            EXPECT_EQ(shown.pixelColor(31, 0), background) << background.name().toStdString();
            // Near the middle of the top edge the tile itself must show; without this check an
            // icon that drew nothing would pass.
            EXPECT_NE(shown.pixelColor(16, 2), background) << background.name().toStdString();
        }
    }

    TEST_F(AboutTest, HelpAboutTwiceKeepsASingleWindow)
    {
        AboutWindow* first = showAbout();
        ASSERT_NE(first, nullptr);
        AboutWindow* second = showAbout();
        // The same pointer shows that the open window was kept, not closed and replaced by
        // another.
        EXPECT_EQ(first, second);
        EXPECT_EQ(aboutWindows().size(), 1);
    }

    TEST_F(AboutTest, OkHasTheFocus)
    {
        AboutWindow* about = showAbout();
        ASSERT_NE(about, nullptr);
        auto* ok = about->findChild<QPushButton*>(QStringLiteral("Command1"));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
        // Holds only while the window is active, which showAbout has waited for.
        EXPECT_EQ(QApplication::focusWidget(), ok);
        // Only the button can take the focus.
        for (QWidget* widget : about->findChildren<QWidget*>()) {
            if (widget != ok) {
                EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus) << widget->objectName().toStdString();
            }
        }
    }

    enum class CloseBy { Click, Enter, Return, Space, CloseBox };
    // GoogleTest finds this by argument-dependent lookup and prints the parameter with it. The
    // names are indexed by the enum's value, so both lists must keep the same order.
    void PrintTo(CloseBy how, std::ostream* os)
    {
        const char* const names[] = { "click", "Enter", "Return", "Space", "closeBox" };
        *os << names[static_cast<int>(how)];
    }

    class AboutCloseTest : public AboutTest, public ::testing::WithParamInterface<CloseBy> { };

    TEST_P(AboutCloseTest, ClosesAndIsDestroyed)
    {
        // A QPointer rather than a plain pointer, since the test goes on asking about the window
        // after it has been destroyed.
        QPointer<AboutWindow> about = showAbout();
        ASSERT_TRUE(about);
        auto* ok = about->findChild<QPushButton*>(QStringLiteral("Command1"));
        switch (GetParam()) {
        case CloseBy::Click:
            QTest::mouseClick(ok, Qt::LeftButton);
            break;
        // Qt has separate codes for the keypad's Enter and the main Return key, so each gets its
        // own case. Keys go to whichever widget has the focus, as from a real keyboard, so these
        // cases also rely on OK having it.
        case CloseBy::Enter:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
            break;
        case CloseBy::Return:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            break;
        case CloseBy::Space:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            break;
        case CloseBy::CloseBox:
            about->close();
            break;
        }
        // Closing only hides the window at first; WA_DeleteOnClose leaves the deletion to a later
        // event, so the object must still exist here.
        ASSERT_TRUE(about);
        EXPECT_FALSE(about->isVisible());
        deleteClosedWindows();
        EXPECT_FALSE(about);
    }

    INSTANTIATE_TEST_SUITE_P(Ways, AboutCloseTest,
        ::testing::Values(
            CloseBy::Click, CloseBy::Enter, CloseBy::Return, CloseBy::Space, CloseBy::CloseBox));

    TEST_F(AboutTest, EscapeDoesNotClose)
    {
        AboutWindow* about = showAbout();
        ASSERT_NE(about, nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Had Escape closed the window, this would destroy it and the count below would drop to 0.
        deleteClosedWindows();
        ASSERT_EQ(aboutWindows().size(), 1);
        EXPECT_TRUE(aboutWindows().first()->isVisible());
    }

    TEST_F(AboutTest, AfterClosingTheNextAboutIsANewWindow)
    {
        QPointer<AboutWindow> first = showAbout();
        ASSERT_TRUE(first);
        first->close();
        deleteClosedWindows();
        AboutWindow* second = showAbout();
        ASSERT_NE(second, nullptr);
        // Asks whether the first window is gone instead of comparing addresses, because a new
        // window may be allocated where the old one was.
        EXPECT_FALSE(first);
        EXPECT_TRUE(second->isVisible());
    }

    TEST_F(AboutTest, MainWindowStaysUsableWhileAboutIsOpen)
    {
        openRom(makeRom(QStringLiteral("a.nds")));
        ASSERT_NE(showAbout(), nullptr);
        QTest::mouseClick(child<QRadioButton>("Option4"), Qt::LeftButton);
        // The place of the fourth trade appears only if the click got through to the main window
        // while About was open.
        EXPECT_EQ(child<QLabel>("location")->text(), QStringLiteral("Route 226"));
        EXPECT_TRUE(aboutWindows().first()->isVisible());
    }

    // Runs the real event loop: the program must go on after the main window
    // closes and end when the About window closes too.
    TEST_F(AboutTest, StaysOpenAfterTheMainWindowClosesAndTheProgramEndsWithIt)
    {
        // The event loop below ends by itself only with this setting on; checking it first avoids
        // waiting for the ten-second stop.
        ASSERT_TRUE(QApplication::quitOnLastWindowClosed());
        QPointer<AboutWindow> about = showAbout();
        ASSERT_TRUE(about);

        bool ranOn = false;
        bool aboutWasOpen = false;
        // A zero timer fires once exec() is running, so the main window closes inside the loop.
        // Closing it before exec() would not test whether the loop goes on.
        QTimer::singleShot(0, form.get(), [this] { action("mnuQuit")->trigger(); });
        // The 50 ms leave the loop time to end if closing the main window were enough to end it;
        // ranOn would then still be false. Closing About here is what should end the program.
        QTimer::singleShot(50, qApp, [&] {
            ranOn = true;
            aboutWasOpen = about && about->isVisible();
            if (about)
                about->close();
        });
        // Should the program never end, stop it with a code of its own.
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(99); });
        const int code = QApplication::exec();

        // 0 comes from the normal quit after the last window closes, 99 from the emergency stop.
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(ranOn) << "the program ended with the main window";
        EXPECT_TRUE(aboutWasOpen);
        EXPECT_FALSE(form->isVisible());
    }

} // namespace

} // namespace quendle
