// ours
#include "AboutWindow.h"
#include "WindowTest.h"

// Qt
#include <QAccessible>
#include <QTest>

// std
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

// The tree a screen reader walks. The interfaces are what the platform's
// bridge would hand on; asking for them needs no reader running.

namespace quendle {

namespace {

    // Checks the accessible tree of the main and About windows through Qt's own interfaces: roles,
    // names, parents and label relations. The frames test compares the tree with a table of
    // expected groups, child by child, then follows the ROM's name upwards through its frames. The
    // About test collects the window's children and looks for the OK button among them. Texts are
    // converted to std::string so that GoogleTest prints them readably.
    std::string str(const QString& text) { return text.toStdString(); }

    // Null when Qt has no interface for the object. Qt keeps ownership of the interface, so
    // callers must not delete it.
    QAccessibleInterface* accessible(QObject* object)
    {
        return QAccessible::queryAccessibleInterface(object);
    }

    struct Member {
        QAccessible::Role role;
        const char* name;
    };

    // One expected frame: the object name it is found by, the name a reader announces, and its
    // exact children.
    struct Group {
        const char* frame;
        const char* caption;
        std::vector<Member> members; // in reading order
    };

    TEST_F(WindowTest, FramesHoldWhatIsDrawnInThemForScreenReaders)
    {
        openRom(makeRom(QStringLiteral("a.nds")));
        const Group groups[] = {
            { "Frame2", "Select a Trade",
                { { QAccessible::RadioButton, "Trade 1" }, { QAccessible::RadioButton, "Trade 2" },
                    { QAccessible::RadioButton, "Trade 3" },
                    { QAccessible::RadioButton, "Trade 4" } } },
            { "Frame7", "Details",
                { { QAccessible::Grouping, "Loaded ROM" },
                    { QAccessible::Grouping, "In-Game Location" } } },
        };
        for (const Group& group : groups) {
            SCOPED_TRACE(group.frame);
            QAccessibleInterface* frame = accessible(child(group.frame));
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->role(), QAccessible::Grouping);
            EXPECT_EQ(str(frame->text(QAccessible::Name)), group.caption);
            // An ASSERT, since the loop indexes group.members by the frame's child count. It also
            // rules out extra children, not just missing ones.
            ASSERT_EQ(frame->childCount(), static_cast<int>(group.members.size()));
            for (int i = 0; i < frame->childCount(); ++i) {
                QAccessibleInterface* member = frame->child(i);
                ASSERT_NE(member, nullptr);
                SCOPED_TRACE(str(member->text(QAccessible::Name)));
                EXPECT_EQ(member->role(), group.members[i].role);
                EXPECT_EQ(str(member->text(QAccessible::Name)), group.members[i].name);
                // A reader walks the tree both ways, so the link up to the frame and the index
                // down from it must agree.
                EXPECT_EQ(member->parent(), frame);
                EXPECT_EQ(frame->indexOfChild(member), i);
                // Read with the frame's caption: "Select a Trade, Trade 1".
                const auto labels = member->relations(QAccessible::Label);
                // A member may have other labels too; one relation that points to the frame is
                // enough.
                EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                    [&](const auto& relation) { return relation.first == frame; }));
            }
        }
        // The ROM's name is read inside its own frame, inside Details.
        QAccessibleInterface* header = accessible(child("header"));
        EXPECT_EQ(str(header->text(QAccessible::Name)), "Pokémon Diamond");
        // Compares the objects behind the interfaces: header sits in Frame4, and Frame4 in Frame7.
        EXPECT_EQ(header->parent()->object(), child("Frame4"));
        EXPECT_EQ(header->parent()->parent()->object(), child("Frame7"));
    }

    TEST_F(WindowTest, TheAboutWindowIsAnnouncedAsAWindow)
    {
        action("mnuAbout")->trigger();
        ASSERT_EQ(aboutWindows().size(), 1);
        AboutWindow* about = aboutWindows().first();
        // Being exposed is enough here, because reading the tree needs no keyboard focus.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(about));

        QAccessibleInterface* window = accessible(about);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->role(), QAccessible::Window);
        EXPECT_EQ(str(window->text(QAccessible::Name)), "About");
        // What it shows is still inside it.
        std::vector<std::pair<QAccessible::Role, std::string>> members;
        for (int i = 0; i < window->childCount(); ++i)
            members.emplace_back(
                window->child(i)->role(), str(window->child(i)->text(QAccessible::Name)));
        // Searches for the pair of role and name anywhere among the children, so their order and
        // number may change freely.
        EXPECT_NE(std::find(members.begin(), members.end(),
                      std::make_pair(QAccessible::Button, std::string("OK"))),
            members.end());
        // The main window has the same role, so both are announced alike.
        EXPECT_EQ(accessible(form.get())->role(), QAccessible::Window);
    }

} // namespace

} // namespace quendle
