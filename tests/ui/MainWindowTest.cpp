// ours
#include "GameList.h"
#include "TradeTable.h"
#include "WindowTest.h"

// Qt
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>

// std
#include <cerrno>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace quendle {

namespace {

    // The controls that start disabled, and that a successful Open ROM enables.
    const char* const kEditingControls[] = { "Option1", "Option2", "Option3", "Option4", "Frame2",
        "Frame3", "Frame4", "Frame5", "Frame6", "Combo1", "Combo2", "Combo3", "Label2", "Label3",
        "Label4", "Frame7", "Label5", "id" };
    // Indexed by trade number less one, so trade 3 is kOptions[2], "Option3". The order here also
    // sets the order in which checkedOptions() returns names.
    const char* const kOptions[] = { "Option1", "Option2", "Option3", "Option4" };
    const char* const kMenuItems[] = { "mnuOpen", "mnuSave", "mnuQuit", "mnuAbout" };

    // Converts to UTF-8, so the result can be compared with plain string literals such as "Pokémon
    // Diamond" and printed readably when a check fails.
    std::string str(const QString& text) { return text.toStdString(); }

    // Helpers shared by the window tests. Controls are looked up by object name and trades go by
    // their number, 1 to 4. A test scripts the file dialogs through chooser and the message boxes
    // through presenter, acts on form, then reads the result back from the controls or from the
    // ROM file.
    class MainWindowTest : public WindowTest {
    protected:
        // The trade must be 1 to 4, since trade - 1 indexes kOptions without a check.
        QRadioButton* option(int trade) const { return child<QRadioButton>(kOptions[trade - 1]); }
        QComboBox* combo(const char* name) const { return child<QComboBox>(name); }
        QString text(const char* name) const { return child<QLabel>(name)->text(); }
        QString idText() const { return child<QLineEdit>("id")->text(); }

        // Returns the names of all checked options rather than the first one found. Comparing the
        // whole list with a single name therefore proves both that the option is chosen and that
        // the other three are not.
        std::vector<std::string> checkedOptions() const
        {
            std::vector<std::string> checked;
            for (const char* name : kOptions) {
                if (child<QRadioButton>(name)->isChecked())
                    checked.push_back(name);
            }
            return checked;
        }

        // The whole trade table with some bytes on either side.
        static constexpr std::int64_t kTableStart = TradeTable::kTableOffset - 16;
        // Four records plus 32 bytes: 16 come before the table, because kTableStart is moved back
        // by 16, and 16 are left after it. A save that strays just past either end of the table
        // shows up in a comparison.
        static constexpr std::size_t kTableBytes = 4 * TradeTable::kRecordSize + 32;
        // Reads the file on disk, not what the window holds, so two calls around a save show what
        // was really written.
        static std::vector<std::uint8_t> tableBytes(const QString& rom)
        {
            return RomFixture::readBytes(rom.toStdString(), kTableStart, kTableBytes);
        }
        // Patches one 16-bit field in a buffer from tableBytes(), low byte first. 493 is 0x01ED,
        // so it is stored as ED 01. The other bytes stay as read, which lets a test build the
        // exact table it expects after a save.
        static void putField(
            std::vector<std::uint8_t>& table, int trade, TradeField field, std::uint16_t value)
        {
            // fieldOffset() counts from the start of the file while the buffer starts at
            // kTableStart, so the difference is the index. A field lying right at kTableOffset
            // would be at index 16.
            const auto at
                = static_cast<std::size_t>(TradeTable::fieldOffset(trade, field) - kTableStart);
            table[at] = static_cast<std::uint8_t>(value & 0xFF);
            table[at + 1] = static_cast<std::uint8_t>(value >> 8);
        }

        // No option chosen, no row in any list, no ID and no place.
        void expectNoTradeShown() const
        {
            // Checked apart from the lists and labels, because an option left checked would still
            // mark a trade as chosen even with the other controls blank.
            EXPECT_TRUE(checkedOptions().empty());
            for (const char* name : { "Combo1", "Combo2", "Combo3" })
                EXPECT_EQ(combo(name)->currentIndex(), -1) << name;
            // A null QString compares equal to an empty one, so this holds for a box that was
            // never filled as well as for one that was cleared.
            EXPECT_EQ(idText(), QString());
            EXPECT_EQ(text("location"), QString());
        }

        // The checks are EXPECTs, so one run names each control that is wrongly enabled instead of
        // stopping at the first. Save is an action and not a widget, so it is checked separately
        // from kEditingControls.
        void expectNothingEnabledForEditing() const
        {
            for (const char* name : kEditingControls)
                EXPECT_FALSE(child(name)->isEnabled()) << name;
            EXPECT_FALSE(action("mnuSave")->isEnabled());
        }
    };

    // isEnabled() is also false for a widget whose parent is disabled. The header and location
    // labels are therefore tested with isEnabledTo() against their parent, which looks at the
    // label's own state and leaves the disabled frame out of it.
    TEST_F(MainWindowTest, StartsWithEditingDisabledAndNothingShown)
    {
        expectNothingEnabledForEditing();
        for (const char* name : { "Frame1", "Label1", "Image1" })
            EXPECT_TRUE(child(name)->isEnabled()) << name;
        // Enabled themselves; they only follow their frames.
        for (const char* name : { "header", "location" })
            EXPECT_TRUE(child(name)->isEnabledTo(child(name)->parentWidget())) << name;
        for (const char* name : { "mnuOpen", "mnuQuit", "mnuAbout" })
            EXPECT_TRUE(action(name)->isEnabled()) << name;

        expectNoTradeShown();
        EXPECT_EQ(text("header"), QString());
        EXPECT_EQ(text("Label1"), QStringLiteral("An unofficial fan tool"));
    }

    TEST_F(MainWindowTest, DisabledControlsAndSaveShortcutDoNothingBeforeARomIsOpen)
    {
        // The window has to be active for the key press below to count as a shortcut; otherwise
        // the test could pass merely because the key never reached Save.
        activate();
        // Save ROM would at least warn that no trade is chosen if it ran.
        QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
        QTest::mouseClick(option(1), Qt::LeftButton);
        QTest::keyClicks(child("id"), QStringLiteral("123"));

        // An empty list of boxes shows that Ctrl+S did not run Save, as the warning about a
        // missing trade would have been recorded here.
        EXPECT_TRUE(presenter.boxes.empty());
        EXPECT_TRUE(checkedOptions().empty());
        EXPECT_EQ(text("location"), QString());
        EXPECT_EQ(idText(), QString());
    }

    TEST_F(MainWindowTest, ListsHoldTheRowsAsTheyStand)
    {
        // Trailing blanks and the typographic apostrophes must survive.
        for (const char* name : { "Combo1", "Combo2" }) {
            QComboBox* list = combo(name);
            // The counts are compared with ASSERT first, so the loop below never compares rows of
            // two lists that differ in length.
            ASSERT_EQ(list->count(), GameList::species().rowCount()) << name;
            for (int row = 0; row < list->count(); ++row) {
                const auto expected = GameList::species().row(row);
                // Stops at the first wrong row. A list shifted by one would otherwise report a
                // failure for nearly all of its rows.
                ASSERT_EQ(str(list->itemText(row)), std::string(expected)) << name << " " << row;
            }
        }
        QComboBox* items = combo("Combo3");
        ASSERT_EQ(items->count(), GameList::items().rowCount());
        for (int row = 0; row < items->count(); ++row)
            ASSERT_EQ(str(items->itemText(row)), std::string(GameList::items().row(row))) << row;
        EXPECT_FALSE(items->isEditable());
        EXPECT_FALSE(combo("Combo1")->isEditable());
    }

    TEST_F(MainWindowTest, ListsDropDownBelowThemselvesEightRowsAtATime)
    {
        // The lists start disabled, so a ROM is opened before they are asked to drop down.
        openRom(makeRom(QStringLiteral("a.nds")));
        for (const char* name : { "Combo1", "Combo2", "Combo3" }) {
            SCOPED_TRACE(name);
            QComboBox* list = combo(name);
            // A row far down the list brings out the difference between popup styles: one that
            // lines the chosen row up with the list would have to place the popup's top above it.
            list->setCurrentIndex(200);
            list->showPopup();
            // The view's window is the popup itself. As a top-level widget it has its geometry in
            // screen coordinates, which is why the list's bottom edge goes through mapToGlobal()
            // before the two are compared. The point at height() - 1 is the list's last pixel row.
            QWidget* popup = list->view()->window();
            ASSERT_TRUE(popup->isVisible());
            // Over the list, as styles pop lists up, the chosen row would
            // cover the list itself.
            EXPECT_GE(
                popup->geometry().top(), list->mapToGlobal(QPoint(0, list->height() - 1)).y());
            const int rowHeight = list->view()->sizeHintForRow(0);
            // Whole-number division ignores a partly visible row. With rows of 17 pixels, a
            // viewport 140 pixels high gives 140 / 17 = 8, and so does one of exactly 136.
            EXPECT_EQ(list->view()->viewport()->height() / rowHeight, 8);
            list->hidePopup();
        }
        // The species lists share their rows, not their choice.
        combo("Combo1")->setCurrentIndex(7);
        // Set after Combo1 on purpose: if the two lists shared their current row as well, Combo1
        // would now read 9 instead of 7.
        combo("Combo2")->setCurrentIndex(9);
        EXPECT_EQ(combo("Combo1")->currentIndex(), 7);
        EXPECT_EQ(str(combo("Combo1")->currentText()), std::string(GameList::species().row(7)));
    }

    // Pairs the code that makeRom() puts in the ROM with the name the header must then show.
    struct GameCase {
        const char* code;
        const char* name;
    };
    // googletest finds this by the argument's type and prints the code as the test's parameter.
    // Without it the struct would be shown as raw bytes.
    void PrintTo(const GameCase& c, std::ostream* os) { *os << c.code; }

    class OpenRomTest : public MainWindowTest, public ::testing::WithParamInterface<GameCase> { };

    TEST_P(OpenRomTest, AcceptedRomEnablesEveryControlAndShowsTheGame)
    {
        openRom(makeRom(QStringLiteral("game.nds"), GetParam().code));

        EXPECT_EQ(str(text("header")), GetParam().name);
        // findChildren() without a name searches the whole tree below the central widget, so
        // controls nested inside frames are covered too, along with widgets that kEditingControls
        // doesn't list.
        for (QWidget* widget : form->centralWidget()->findChildren<QWidget*>())
            EXPECT_TRUE(widget->isEnabled()) << str(widget->objectName());
        for (const char* name : kMenuItems)
            EXPECT_TRUE(action(name)->isEnabled()) << name;
        // Nothing is loaded until a trade is chosen.
        expectNoTradeShown();
        EXPECT_TRUE(presenter.boxes.empty());
    }

    INSTANTIATE_TEST_SUITE_P(Games, OpenRomTest,
        ::testing::Values(
            GameCase { "ADAE", "Pokémon Diamond" }, GameCase { "APAE", "Pokémon Pearl" }));

    // Notes the order in which watched widgets become enabled.
    class EnableRecorder : public QObject {
    public:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Qt sends EnabledChange both when a widget is enabled and when it is disabled, after
            // the state has changed, so isEnabled() tells the two apart. The cast relies on the
            // filter being installed on widgets alone.
            if (event->type() == QEvent::EnabledChange
                && static_cast<QWidget*>(watched)->isEnabled())
                order.push_back(str(watched->objectName()));
            // Returning false passes the event on. Returning true would swallow it, and the widget
            // would not react to being enabled.
            return false;
        }
        // Filled both by the event filter and by the mnuSave connection in the test, so widgets
        // and the action share one sequence.
        std::vector<std::string> order;
    };

    TEST_F(MainWindowTest, OpenRomEnablesTheEditingControlsInTheirOrder)
    {
        EnableRecorder recorder;
        for (const char* name : kEditingControls)
            child(name)->installEventFilter(&recorder);
        // An action is no widget and gets no EnabledChange event, so its signal is used instead.
        // Naming the recorder as context ends the connection when the recorder is destroyed, which
        // happens at the end of the test while the window still exists.
        QObject::connect(
            action("mnuSave"), &QAction::enabledChanged, &recorder, [&recorder](bool enabled) {
                if (enabled)
                    recorder.order.push_back("mnuSave");
            });

        openRom(makeRom(QStringLiteral("a.nds")));

        // The options lie in Frame2, and Frame4 and Frame3 in Frame7: each
        // comes on with its frame, just before it.
        const std::vector<std::string> expected { "Option1", "Option2", "Option3", "Option4",
            "Frame2", "Frame5", "Frame6", "Combo1", "Combo2", "Combo3", "mnuSave", "Label2",
            "Label3", "Label4", "Frame4", "Frame3", "Frame7", "Label5", "id" };
        // Comparing the full list checks more than order: it holds the 18 editing controls and
        // mnuSave once each, so a control that is skipped, or switched off and on again, fails the
        // test.
        EXPECT_EQ(recorder.order, expected);
    }

    TEST_F(MainWindowTest, OpenRomAsksTheDialogForAnNdsFileOwnedByTheWindow)
    {
        openRom(makeRom(QStringLiteral("a.nds")));

        // ASSERT, because the next line takes element 0, which does not exist if no dialog was
        // asked for.
        ASSERT_EQ(chooser.requests.size(), 1u);
        const FileRequest& request = chooser.requests[0];
        EXPECT_EQ(request.kind, FileDialogKind::Open);
        EXPECT_EQ(request.owner, form.get());
        EXPECT_EQ(request.title, QStringLiteral("Open Pokémon Diamond or Pearl ROM..."));
        // The filter is a description and a pattern, each ended by a NUL character. The NULs are
        // part of the string, so both must be there for the comparison to hold.
        EXPECT_EQ(request.filter,
            QStringLiteral("NDS ROMs (*.nds)") + QChar(u'\0') + QStringLiteral("*.nds")
                + QChar(u'\0'));
        EXPECT_EQ(request.flags, 0x1804);
        EXPECT_EQ(request.initialDir, std::nullopt);
    }

    TEST_F(MainWindowTest, EveryOpenRomStartsAFreshDialog)
    {
        openRom(makeRom(QStringLiteral("a.nds")));
        openRom(makeRom(QStringLiteral("b.nds")));

        // A dialog object used twice would start the second time at a.nds.
        ASSERT_EQ(chooser.requests.size(), 2u);
        EXPECT_EQ(chooser.requests[1].initialDir, std::nullopt);
    }

    TEST_F(MainWindowTest, CtrlOOpensARom)
    {
        // The answer is set up before the key press, since the dialog is asked for while the key
        // is being handled.
        chooser.confirm(makeRom(QStringLiteral("a.nds")));
        activate();
        QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);

        EXPECT_EQ(chooser.requests.size(), 1u);
        EXPECT_EQ(text("header"), QStringLiteral("Pokémon Diamond"));
    }

    // One trade as the window shows it. Each list has both its row number and the text of that
    // row, so a list filled with the wrong rows is noticed even when the right index is chosen.
    struct TradeCase {
        int trade;
        const char* place;
        int requested;
        const char* requestedName;
        int offered;
        const char* offeredName;
        int held;
        const char* heldName;
        // Kept as text because it is compared with the contents of the ID box, not with a number.
        const char* id;
    };

    void PrintTo(const TradeCase& c, std::ostream* os) { *os << "trade" << c.trade; }

    // Many species rows from 203 on end in a blank, and the lists show them so.
    const TradeCase kShippedTrades[] = {
        { 1, "Oreburgh City", 66, "Machop", 63, "Abra", 155, "Oran Berry", "25643" },
        { 2, "Eterna City", 418, "Buizel ", 441, "Chatot ", 154, "Leppa Berry", "44142" },
        { 3, "Snowpoint City", 308, "Medicham", 93, "Haunter", 229, "Everstone", "19248" },
        { 4, "Route 226", 456, "Finneon ", 129, "Magikarp", 157, "Lum Berry", "53277" },
    };

    class SelectTradeTest : public MainWindowTest {
    protected:
        // Checks the window against one expected trade: the option, the place, the three lists and
        // the ID.
        void expectShown(const TradeCase& expected)
        {
            // The arrow key test calls this repeatedly, so the trace tells which trade a failure
            // belongs to; the line number would be the same for them all.
            SCOPED_TRACE("trade " + std::to_string(expected.trade));
            EXPECT_EQ(checkedOptions(), std::vector<std::string> { kOptions[expected.trade - 1] });
            EXPECT_EQ(str(text("location")), expected.place);
            EXPECT_EQ(combo("Combo1")->currentIndex(), expected.requested);
            EXPECT_EQ(str(combo("Combo1")->currentText()), expected.requestedName);
            EXPECT_EQ(combo("Combo2")->currentIndex(), expected.offered);
            EXPECT_EQ(str(combo("Combo2")->currentText()), expected.offeredName);
            EXPECT_EQ(combo("Combo3")->currentIndex(), expected.held);
            EXPECT_EQ(str(combo("Combo3")->currentText()), expected.heldName);
            EXPECT_EQ(str(idText()), expected.id);
        }
    };

    class ClickTradeTest : public SelectTradeTest,
                           public ::testing::WithParamInterface<TradeCase> { };

    TEST_P(ClickTradeTest, ClickingAnOptionLoadsItsTradeAndClearsTheOthers)
    {
        const TradeCase& expected = GetParam();
        openRom(makeRom(QStringLiteral("a.nds")));
        // Another trade first, so the click has to replace what it loaded.
        QTest::mouseClick(option(expected.trade % 4 + 1), Qt::LeftButton);
        // The click before this one went to trade % 4 + 1, which is always another trade in 1 to
        // 4: trade 1 gives 2, and trade 4 wraps to 1.
        QTest::mouseClick(option(expected.trade), Qt::LeftButton);

        expectShown(expected);
        // Nothing was edited between the two clicks, so changing trades must not ask about unsaved
        // changes.
        EXPECT_TRUE(presenter.boxes.empty());
    }

    INSTANTIATE_TEST_SUITE_P(ShippedTrades, ClickTradeTest, ::testing::ValuesIn(kShippedTrades));

    TEST_F(SelectTradeTest, ArrowKeysMoveThroughTheTradesAndLoadEach)
    {
        openRom(makeRom(QStringLiteral("a.nds")));
        activate();
        QTest::mouseClick(option(1), Qt::LeftButton);
        // The keys below go to whichever widget has the focus, so the walk makes sense only if the
        // click gave it to the first option.
        ASSERT_EQ(QApplication::focusWidget(), option(1));
        expectShown(kShippedTrades[0]);

        // Each key and the trade it lands on, wrapping at both ends.
        const std::pair<Qt::Key, int> steps[] = { { Qt::Key_Right, 2 }, { Qt::Key_Down, 3 },
            { Qt::Key_Right, 4 }, { Qt::Key_Right, 1 }, { Qt::Key_Left, 4 }, { Qt::Key_Up, 3 },
            { Qt::Key_Up, 2 }, { Qt::Key_Left, 1 }, { Qt::Key_Up, 4 }, { Qt::Key_Down, 1 } };
        // Right and Down go to the next trade, Left and Up to the previous one. The walk runs 1,
        // 2, 3, 4, 1, 4, 3, 2, 1, 4, 1, so it crosses the wrap between 4 and 1 in both directions
        // and with both pairs of keys.
        for (const auto& [key, trade] : steps) {
            QTest::keyClick(QApplication::focusWidget(), key);
            EXPECT_EQ(QApplication::focusWidget(), option(trade));
            EXPECT_EQ(checkedOptions(), std::vector<std::string> { kOptions[trade - 1] });
            // Moving the focus and the check mark is not enough; the values in the controls must
            // have followed as well.
            expectShown(kShippedTrades[trade - 1]);
        }
    }

    TEST_F(SelectTradeTest, SelectingAnotherTradeAndDiscardingDropsUnsavedChanges)
    {
        const QString rom = makeRom(QStringLiteral("a.nds"));
        openRom(rom);
        QTest::mouseClick(option(2), Qt::LeftButton);
        combo("Combo1")->setCurrentIndex(25);
        child<QLineEdit>("id")->setText(QStringLiteral("7"));

        // Queued before the click, because the question comes up while the click is handled. One
        // answer serves two clicks: going from trade 3 back to 2 leaves nothing unsaved.
        presenter.answers.push_back(SaveAnswer::Discard);
        QTest::mouseClick(option(3), Qt::LeftButton);
        QTest::mouseClick(option(2), Qt::LeftButton);

        // Trade 2 must be back at its stored values, with 418 instead of the 25 chosen above and
        // ID 44142 instead of 7.
        expectShown(kShippedTrades[1]);
        // Reads the file as well, since the window alone could not show whether the discarded 25
        // had been written to it.
        EXPECT_EQ(RomFixture::readField(rom.toStdString(), 2, TradeField::RequestedSpecies), 418);
    }

    TEST_F(MainWindowTest, SaveWritesExactlyTheChosenValuesOfTheSelectedTrade)
    {
        const QString rom = makeRom(QStringLiteral("a.nds"));
        openRom(rom);
        QTest::mouseClick(option(2), Qt::LeftButton);
        // Taken before any edit, this is the baseline that the expected table is built on.
        std::vector<std::uint8_t> expected = tableBytes(rom);

        combo("Combo1")->setCurrentIndex(25);
        combo("Combo2")->setCurrentIndex(493);
        combo("Combo3")->setCurrentIndex(1);
        auto* id = child<QLineEdit>("id");
        // The box already holds the five characters 44142. Selecting them lets the typing replace
        // them; without this the full box would have no room for a new digit.
        id->selectAll();
        // The box takes five characters; the rest of the typing is dropped.
        QTest::keyClicks(id, QStringLiteral("6553599"));
        // The largest value a 16-bit field can hold. ASSERT, because the expected bytes below are
        // built on this number.
        ASSERT_EQ(id->text(), QStringLiteral("65535"));
        activate();
        QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);

        putField(expected, 2, TradeField::RequestedSpecies, 25);
        putField(expected, 2, TradeField::OfferedSpecies, 493);
        putField(expected, 2, TradeField::HeldItem, 1);
        putField(expected, 2, TradeField::IdNo, 65535);
        // Four fields differ from the baseline. The rest of trade 2, the other three trades and
        // the 16 bytes on either side must be unchanged.
        EXPECT_EQ(tableBytes(rom), expected);

        ASSERT_EQ(presenter.boxes.size(), 1u);
        EXPECT_EQ(presenter.boxes[0].text, QStringLiteral("Trade Data Saved"));
        EXPECT_EQ(presenter.boxes[0].icon, MessageIcon::Information);
        EXPECT_EQ(presenter.boxes[0].title, QStringLiteral("Quendle"));
        EXPECT_EQ(presenter.boxes[0].owner, form.get());
    }

    TEST_F(MainWindowTest, SaveAsWritesANewFileChosenInASaveDialogBesideTheRom)
    {
        const QString rom = makeRom(QStringLiteral("a.nds"));
        openRom(rom);
        QTest::mouseClick(option(2), Qt::LeftButton);
        const std::vector<std::uint8_t> before = tableBytes(rom);
        combo("Combo2")->setCurrentIndex(493);
        // Emptied so that the count of one further down refers to this save alone.
        presenter.boxes.clear();
        const QString copy = dir.filePath(QStringLiteral("b.nds"));
        chooser.confirm(copy);
        action("mnuSaveAs")->trigger();

        // Request 0 is the Open dialog from openRom(), so the Save dialog is request 1.
        ASSERT_EQ(chooser.requests.size(), 2u);
        const FileRequest& request = chooser.requests[1];
        EXPECT_EQ(request.kind, FileDialogKind::Save);
        EXPECT_EQ(request.owner, form.get());
        EXPECT_EQ(request.title, QStringLiteral("Save ROM As..."));
        // The dialog proposes the name and the folder of the ROM that is open, not those of the
        // copy it will return.
        EXPECT_EQ(request.fileName, QStringLiteral("a.nds"));
        EXPECT_EQ(request.initialDir, QFileInfo(rom).absolutePath());
        EXPECT_EQ(request.flags, kPathMustExist | kOverwritePrompt);
        EXPECT_EQ(request.defaultSuffix, QStringLiteral("nds"));

        // Starts from the table before the edit and changes one field, so the copy must hold the
        // edit and otherwise match the original.
        std::vector<std::uint8_t> expected = before;
        putField(expected, 2, TradeField::OfferedSpecies, 493);
        EXPECT_EQ(tableBytes(copy), expected);
        // The edit goes to the copy alone; the ROM it was made from keeps its bytes.
        EXPECT_EQ(tableBytes(rom), before);
        ASSERT_EQ(presenter.boxes.size(), 1u);
        EXPECT_EQ(presenter.boxes[0].text, QStringLiteral("Trade Data Saved"));
        // After the save the window works on the copy, so its title starts with the new file name.
        // Just the start is compared, which leaves room for more text after it.
        EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("b.nds")))
            << str(form->windowTitle());
        EXPECT_FALSE(form->isWindowModified());
    }

    TEST_F(MainWindowTest, FailedWriteIsReportedAndNotConfirmed)
    {
        openRom(makeRom(QStringLiteral("a.nds")));
        QTest::mouseClick(option(1), Qt::LeftButton);
        // Changes the requested species from the shipped 66, so there is something to save.
        combo("Combo1")->setCurrentIndex(7);

        // Armed after the ROM has been opened, so that the failure falls on the save.
        files.arm(FileOp::Write, 1, EIO);
        action("mnuSave")->trigger();

        // Confirms that the planned failure really happened. Without this, the checks below could
        // be looking at a box that came from something else.
        ASSERT_TRUE(files.fired());
        // One failure, one box: the window shows what the model tells it once.
        ASSERT_EQ(presenter.boxes.size(), 1u);
        EXPECT_EQ(presenter.boxes[0].title, QStringLiteral("Error: 57"));
        EXPECT_EQ(presenter.boxes[0].icon, MessageIcon::None);
        EXPECT_FALSE(presenter.sawText(QStringLiteral("Trade Data Saved")));
    }

    // The two ways an Open ROM can end without a new ROM. Both tests of FailedOpenTest run once
    // for each.
    enum class FailedOpen { Refused, Cancelled };
    void PrintTo(FailedOpen how, std::ostream* os)
    {
        *os << (how == FailedOpen::Refused ? "refused" : "cancelled");
    }

    class FailedOpenTest : public MainWindowTest, public ::testing::WithParamInterface<FailedOpen> {
    protected:
        // Runs Open ROM to one of the two failures and checks what the user is told: a refusal
        // gives exactly one warning, a cancelled dialog gives none. Boxes from earlier steps are
        // cleared first so they don't count.
        void openAndFail()
        {
            presenter.boxes.clear();
            if (GetParam() == FailedOpen::Refused)
                chooser.confirm(makeRom(QStringLiteral("other.nds"), "ADAX"));
            else
                chooser.cancel();
            // The answer is already waiting in chooser at this point, either a file with the
            // unaccepted code ADAX or a cancel.
            action("mnuOpen")->trigger();
            if (GetParam() == FailedOpen::Refused) {
                ASSERT_EQ(presenter.boxes.size(), 1u);
                EXPECT_EQ(presenter.boxes[0].text, QStringLiteral("Unsupported ROM"));
                EXPECT_EQ(presenter.boxes[0].icon, MessageIcon::Warning);
                EXPECT_EQ(presenter.boxes[0].title, QStringLiteral("Quendle"));
            } else {
                EXPECT_TRUE(presenter.boxes.empty());
            }
        }
    };

    TEST_P(FailedOpenTest, LeavesTheStartStateAsItWas)
    {
        openAndFail();
        expectNothingEnabledForEditing();
        EXPECT_EQ(text("header"), QString());
    }

    TEST_P(FailedOpenTest, LeavesALoadedRomAndItsTradeShown)
    {
        openRom(makeRom(QStringLiteral("a.nds")));
        QTest::mouseClick(option(3), Qt::LeftButton);

        // A different file is refused here, so the ROM that was open is untouched and stays in
        // use. The values below are those of shipped trade 3.
        openAndFail();

        EXPECT_EQ(text("header"), QStringLiteral("Pokémon Diamond"));
        for (const char* name : kEditingControls)
            EXPECT_TRUE(child(name)->isEnabled()) << name;
        EXPECT_TRUE(action("mnuSave")->isEnabled());
        EXPECT_EQ(checkedOptions(), std::vector<std::string> { "Option3" });
        EXPECT_EQ(text("location"), QStringLiteral("Snowpoint City"));
        EXPECT_EQ(combo("Combo1")->currentIndex(), 308);
        EXPECT_EQ(combo("Combo2")->currentIndex(), 93);
        EXPECT_EQ(combo("Combo3")->currentIndex(), 229);
        EXPECT_EQ(idText(), QStringLiteral("19248"));
    }

    INSTANTIATE_TEST_SUITE_P(RefusedAndCancelled, FailedOpenTest,
        ::testing::Values(FailedOpen::Refused, FailedOpen::Cancelled));

    TEST_F(MainWindowTest, ARefusedReopenOfTheRomInUseLeavesNoTradeChosen)
    {
        const QString rom = makeRom(QStringLiteral("a.nds"));
        openRom(rom);
        QTest::mouseClick(option(2), Qt::LeftButton);
        // Overwrites the game code, which is at offset 12 in the header of an NDS ROM, while the
        // file is open in the window. Opening the same path again is then refused.
        ASSERT_TRUE(RomFixture::writeBytes(rom.toStdString(), 12, { 'N', 'O', 'P', 'E' }));
        openRom(rom);
        // Unlike a refusal of some other file, this one concerns the ROM in use, so the window
        // must not go on showing its trade.
        EXPECT_TRUE(checkedOptions().empty());
        EXPECT_EQ(text("header"), QString());

        // A later ROM is accepted: nothing was chosen in it, so Save writes nothing.
        const QString pearl = makeRom(QStringLiteral("pearl.nds"), "APAE");
        // Read before the ROM is opened, so the comparison at the end covers the opening as well
        // as the attempted save.
        const auto before = RomFixture::readBytes(
            pearl.toStdString(), TradeTable::fieldOffset(1, TradeField::OfferedSpecies), 4 * 80);
        openRom(pearl);
        // The refused reopen left a box of its own, which would otherwise be counted with the one
        // from Save.
        presenter.boxes.clear();
        action("mnuSave")->trigger();
        ASSERT_EQ(presenter.boxes.size(), 1u);
        // The message proves that Save did run and stopped for want of a trade. Unchanged bytes
        // alone would also result if the action had done nothing.
        EXPECT_EQ(presenter.boxes[0].text, QString::fromUtf8(TradeEditor::kChooseTrade));
        EXPECT_EQ(RomFixture::readBytes(pearl.toStdString(),
                      TradeTable::fieldOffset(1, TradeField::OfferedSpecies), 4 * 80),
            before);
    }

    TEST_F(MainWindowTest, AnotherAcceptedRomShowsItsOwnValuesOfTheChosenTrade)
    {
        openRom(makeRom(QStringLiteral("a.nds")));
        QTest::mouseClick(option(4), Qt::LeftButton);
        // A copy of the shipped trades, so changing it leaves the values used for a.nds as they
        // are.
        auto other = RomFixture::shippedTrades();
        // Index 3 is trade 4. The four values all differ, so a mix-up shows: requested species 1,
        // offered species 2, held item 3 and ID 4.
        other[3] = { 1, 2, 3, 4 };
        openRom(makeRom(QStringLiteral("b.nds"), "APAE", other));
        // The chosen option carries over to the newly accepted ROM, and the controls are refilled
        // from that file.
        EXPECT_EQ(checkedOptions(), std::vector<std::string> { "Option4" });
        EXPECT_EQ(combo("Combo1")->currentIndex(), 1);
        EXPECT_EQ(combo("Combo2")->currentIndex(), 2);
        EXPECT_EQ(combo("Combo3")->currentIndex(), 3);
        EXPECT_EQ(idText(), QStringLiteral("4"));
        // Refilling the controls from the new ROM must not count as an edit by the user.
        EXPECT_FALSE(form->isWindowModified());
    }

    enum class QuitBy { Menu, Shortcut };
    // Gives the two cases readable names in the test output in place of bare enum values.
    void PrintTo(QuitBy how, std::ostream* os) { *os << (how == QuitBy::Menu ? "menu" : "Ctrl+Q"); }

    class QuitTest : public MainWindowTest, public ::testing::WithParamInterface<QuitBy> { };

    TEST_P(QuitTest, QuitClosesTheMainWindowWithoutAsking)
    {
        openRom(makeRom(QStringLiteral("a.nds")));
        if (GetParam() == QuitBy::Menu) {
            action("mnuQuit")->trigger();
        } else {
            activate();
            QTest::keyClick(form.get(), Qt::Key_Q, Qt::ControlModifier);
        }
        EXPECT_FALSE(form->isVisible());
        // No trade was edited, so closing has nothing to ask about.
        EXPECT_TRUE(presenter.boxes.empty());
    }

    INSTANTIATE_TEST_SUITE_P(
        MenuAndShortcut, QuitTest, ::testing::Values(QuitBy::Menu, QuitBy::Shortcut));

    // The option group is one stop, entered at its checked option.
    TEST_F(MainWindowTest, TabVisitsTheOptionGroupThenTheListsThenTheIdBox)
    {
        openRom(makeRom(QStringLiteral("a.nds")));
        activate();
        // The third option is used because it is neither first nor last: coming back to the group
        // must land on the checked option, not on one of its ends.
        QTest::mouseClick(option(3), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), option(3));

        std::vector<std::string> visited;
        // Five steps make a full round: the three lists, the ID box, and then the option group
        // again at Option3. The other options do not appear as stops.
        for (int step = 0; step < 5; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.push_back(str(QApplication::focusWidget()->objectName()));
        }
        EXPECT_EQ(
            visited, (std::vector<std::string> { "Combo1", "Combo2", "Combo3", "id", "Option3" }));

        // Qt reports Shift+Tab as Key_Backtab. From Option3 it must leave the group backwards and
        // wrap to the ID box, not move to Option2.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), child("id"));
    }

    TEST_F(MainWindowTest, MenusCarryTheirCaptionsShortcutsAndSeparator)
    {
        auto* file = child<QMenu>("mnuFile");
        auto* help = child<QMenu>("mnuHelp");
        EXPECT_EQ(file->title(), QStringLiteral("&File"));
        EXPECT_EQ(help->title(), QStringLiteral("&Help"));

        const QList<QAction*> items = file->actions();
        // The separator is an action too, so it counts among the six. ASSERT, because the lines
        // below index up to 5.
        ASSERT_EQ(items.size(), 6);
        EXPECT_EQ(items[0], action("mnuOpen"));
        EXPECT_EQ(items[1], action("mnuSave"));
        EXPECT_EQ(items[2], action("mnuSaveAs"));
        EXPECT_EQ(items[3], action("mnuSavePatch"));
        EXPECT_TRUE(items[4]->isSeparator());
        EXPECT_EQ(items[4]->objectName(), QStringLiteral("mnuBreak"));
        EXPECT_EQ(items[5], action("mnuQuit"));
        EXPECT_EQ(action("mnuSavePatch")->text(), QStringLiteral("Save as Patch..."));
        // No ROM is open in this test, so both this action and Save As are still disabled.
        EXPECT_FALSE(action("mnuSavePatch")->isEnabled());
        EXPECT_EQ(action("mnuSaveAs")->text(), QStringLiteral("Save As..."));
        EXPECT_EQ(action("mnuSaveAs")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        EXPECT_FALSE(action("mnuSaveAs")->isEnabled());
        QAction* dialogue = action("mnuDialogue");
        EXPECT_EQ(dialogue->text(), QStringLiteral("Also change what the trader says"));
        EXPECT_TRUE(dialogue->isCheckable());
        EXPECT_TRUE(dialogue->isChecked());
        // Compares the whole list, so a second entry in the Help menu would fail as well as a
        // wrong one.
        EXPECT_EQ(help->actions(), QList<QAction*> { action("mnuAbout") });

        EXPECT_EQ(action("mnuOpen")->text(), QStringLiteral("Open ROM..."));
        EXPECT_EQ(action("mnuSave")->text(), QStringLiteral("Save ROM"));
        EXPECT_EQ(action("mnuQuit")->text(), QStringLiteral("Quit"));
        EXPECT_EQ(action("mnuAbout")->text(), QStringLiteral("About"));
        EXPECT_EQ(action("mnuOpen")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        EXPECT_EQ(action("mnuSave")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        EXPECT_EQ(action("mnuQuit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        EXPECT_TRUE(action("mnuAbout")->shortcut().isEmpty());
    }

    TEST_F(MainWindowTest, TheTradeMenuStandsBetweenFileAndHelpAndWaitsForATrade)
    {
        QList<QMenu*> menus;
        // The menu bar holds one action for each menu, in display order, and menu() leads from the
        // action to the menu it opens.
        for (QAction* entry : form->menuBar()->actions())
            menus.append(entry->menu());
        ASSERT_EQ(menus.size(), 3);
        EXPECT_EQ(menus[0], child<QMenu>("mnuFile"));
        EXPECT_EQ(menus[1]->objectName(), QStringLiteral("mnuTrade"));
        EXPECT_EQ(menus[1]->title(), QStringLiteral("&Trade"));
        EXPECT_EQ(menus[2], child<QMenu>("mnuHelp"));
        QAction* details = action("mnuDetails");
        EXPECT_EQ(details->text(), QStringLiteral("Details..."));
        EXPECT_EQ(details->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));

        // Disabled until a trade is shown, and again once none is.
        EXPECT_FALSE(details->isEnabled());
        const QString rom = makeRom(QStringLiteral("a.nds"));
        openRom(rom);
        // An open ROM is not enough: no trade has been chosen in it yet.
        EXPECT_FALSE(details->isEnabled());
        QTest::mouseClick(option(2), Qt::LeftButton);
        EXPECT_TRUE(details->isEnabled());
        // Spoils the game code of the open ROM, so the reopen below is refused and the shown trade
        // is dropped, which must disable Details again.
        ASSERT_TRUE(RomFixture::writeBytes(rom.toStdString(), 12, { 'X', 'X', 'X', 'X' }));
        openRom(rom);
        EXPECT_FALSE(details->isEnabled());
    }

} // namespace

} // namespace quendle
