// ours
#include "AllTradesList.h"
#include "GameList.h"
#include "GameRomFixture.h"
#include "TradeRecord.h"
#include "WindowTest.h"

// Qt
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>
#include <QTest>

// std
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The window on a ROM with more trades than its four options: HeartGold's
// thirteen records, each reached by mouse and by keyboard.

namespace quendle {

namespace {

    // Opens generated ROMs in the window and checks that each trade can be chosen through the
    // list, the four options and the keyboard, with every control agreeing on the result.
    // AllTradesTest loads a HeartGold ROM with thirteen records, and its tests choose a trade and
    // then call expectShown with that trade's line of kHeartGold. stored reads a record back from
    // the file to show what a save or a refused save did. Questions about unsaved edits are
    // answered from a queue that must be filled before the step that raises them. GameWindowTest
    // compares the window across games.
    std::string str(const QString& text) { return text.toStdString(); }

    // What the window shows of each record of a generated HeartGold ROM,
    // which holds the trades as the game ships them.
    struct Shown {
        // Counted from 1, while rows in the list and indexes into kHeartGold count from 0.
        int trade;
        const char* place;
        // This and held are compared directly with the current rows of Combo2 and Combo3.
        int offered;
        int held;
        const char* id; // the low 16 bits of the trainer's ID
    };

    // Must stay in trade order, because the tests look up trade n as kHeartGold[n - 1]. Places
    // repeat, as Saffron City does for trades 11 and 13, so the place alone does not tell which
    // trade is shown.
    const Shown kHeartGold[] = {
        { 1, "Violet City", 95, 156, "48926" },
        { 2, "Goldenrod City", 66, 215, "37460" },
        { 3, "Olivine City", 100, 149, "29189" },
        { 4, "Blackthorn City", 85, 228, "283" },
        { 5, "unused record", 78, 153, "15616" },
        { 6, "Olivine City (no species check)", 208, 218, "26491" },
        { 7, "Cianwood City (loan)", 213, 43, "4336" },
        { 8, "Route 35 (loan)", 21, 137, "1001" },
        { 9, "Power Plant", 82, 233, "50082" },
        { 10, "Pewter City", 178, 186, "15616" },
        { 11, "Saffron City", 25, 74, "33038" },
        { 12, "DIGLETT\u2019s Cave", 111, 185, "6845" },
        { 13, "Saffron City", 374, 109, "23478" },
    };
    // Must equal the number of lines in kHeartGold; the keyboard test indexes the table up to it.
    constexpr int kTrades = 13;

    class AllTradesTest : public WindowTest {
    protected:
        void SetUp() override
        {
            WindowTest::SetUp();
            // Also fills records with where each trade lies in the file, which stored needs later.
            rom = makeGameRom(QStringLiteral("heartgold.nds"), "IPKE", &records);
            openRom(rom);
            // A fatal failure in SetUp keeps the test body from running, so stored never indexes a
            // records list of the wrong length.
            ASSERT_EQ(records.size(), static_cast<std::size_t>(kTrades));
        }

        QComboBox* list() const { return child<QComboBox>("TradeList"); }
        // Only trades 1 to 4 have an option. The name's temporary bytes live until the whole
        // expression ends, so the pointer stays valid during the lookup.
        QRadioButton* option(int trade) const
        {
            return child<QRadioButton>(
                QStringLiteral("Option%1").arg(trade).toLatin1().constData());
        }
        // The place as the window reads it out: one line, as the model has it.
        std::string place() const
        {
            QAccessibleInterface* label
                = QAccessible::queryAccessibleInterface(child<QLabel>("location"));
            return str(label->text(QAccessible::Name));
        }
        // Gives nothing when no option is checked, which is the expected state for trades 5 to 13.
        std::optional<int> checkedOption() const
        {
            for (int trade = 1; trade <= 4; ++trade) {
                if (option(trade)->isChecked())
                    return trade;
            }
            return std::nullopt;
        }

        // Opens the list with a click and clicks the trade's row.
        void clickRow(int trade)
        {
            QTest::mouseClick(list(), Qt::LeftButton);
            // The rows belong to the list's popup view, so clicks go to its viewport and not to
            // the combo box itself.
            QAbstractItemView* rows = list()->view();
            ASSERT_TRUE(rows->isVisible());
            const QModelIndex index = rows->model()->index(trade - 1, 0);
            const QRect row = rows->visualRect(index);
            // Every row is in view without scrolling.
            ASSERT_TRUE(rows->viewport()->rect().contains(row)) << trade;
            // Pointed at first, as a hand would: a release right where the
            // list was pressed would only end the press that opened it. A
            // move to where the pointer already is would not be seen.
            QTest::mouseMove(rows->viewport(), row.topLeft() + QPoint(2, 2));
            QTest::mouseMove(rows->viewport(), row.center());
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, row.center());
            // The click must close the popup too, or the next call would start from a list that is
            // already open.
            EXPECT_FALSE(rows->isVisible());
        }

        // Checks the place, both ways of choosing, the detail fields and the modified mark
        // together. Showing a trade must not count as editing it, so this cannot be used while
        // edits are pending.
        void expectShown(const Shown& expected) const
        {
            SCOPED_TRACE("trade " + std::to_string(expected.trade));
            EXPECT_EQ(place(), expected.place);
            EXPECT_EQ(list()->currentIndex(), expected.trade - 1);
            EXPECT_EQ(str(list()->currentText()),
                str(AllTradesList::rowText(expected.trade, QString::fromUtf8(expected.place))));
            // Trade 3 expects option 3 to be checked; trade 9 expects none.
            EXPECT_EQ(checkedOption(),
                expected.trade <= 4 ? std::optional<int>(expected.trade) : std::nullopt);
            EXPECT_EQ(child<QComboBox>("Combo2")->currentIndex(), expected.offered);
            EXPECT_EQ(child<QComboBox>("Combo3")->currentIndex(), expected.held);
            EXPECT_EQ(str(child<QLineEdit>("id")->text()), expected.id);
            EXPECT_FALSE(form->isWindowModified());
        }

        // The record's bytes as the file holds them now.
        TradeRecord stored(int trade) const
        {
            // Reads the file again on every call, so calls before and after a save give the two
            // states to compare.
            const auto bytes = RomFixture::readBytes(rom.toStdString(),
                records[static_cast<std::size_t>(trade - 1)], TradeRecord::kLargeSize);
            TradeRecord::Bytes record {};
            std::copy(bytes.begin(), bytes.end(), record.begin());
            return TradeRecord(record, TradeRecord::kLargeSize);
        }

        QString rom;
        std::vector<std::int64_t> records;
    };

    TEST_F(AllTradesTest, TheListHoldsEveryTradeWithItsPlaceAndItsMark)
    {
        ASSERT_TRUE(list()->isVisible());
        EXPECT_TRUE(list()->isEnabled());
        ASSERT_EQ(list()->count(), kTrades);
        for (const Shown& trade : kHeartGold)
            EXPECT_EQ(str(list()->itemText(trade.trade - 1)),
                "Trade " + std::to_string(trade.trade) + " \u2014 " + trade.place);
        // Nothing is chosen until the user picks a trade.
        EXPECT_EQ(list()->currentIndex(), -1);
        EXPECT_FALSE(checkedOption());

        // Read out by its own name, with its label beside it.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list());
        EXPECT_EQ(str(iface->text(QAccessible::Name)), "All trades");
        EXPECT_EQ(child<QLabel>("TradeListLabel")->buddy(), list());
        EXPECT_TRUE(child<QLabel>("TradeListLabel")->isVisible());
        // And read right after the options' frame, its label first.
        QAccessibleInterface* client = QAccessible::queryAccessibleInterface(form->centralWidget());
        // The position of the options' frame among the central widget's children, -1 if it is not
        // one of them. With the frame at position n, the label must be at n + 1 and the list at n
        // + 2, hence the two bounds checks before the children are used.
        const int options
            = client->indexOfChild(QAccessible::queryAccessibleInterface(child("Frame2")));
        ASSERT_GE(options, 0);
        ASSERT_LT(options + 2, client->childCount());
        EXPECT_EQ(client->child(options + 1)->object(), child("TradeListLabel"));
        EXPECT_EQ(client->child(options + 2)->object(), list());
    }

    TEST_F(AllTradesTest, EveryTradeIsReachedByMouse)
    {
        for (const Shown& trade : kHeartGold) {
            clickRow(trade.trade);
            expectShown(trade);
        }
        // The first four by their options too, each from a trade past them.
        for (int trade = 1; trade <= 4; ++trade) {
            // Trade 13 leaves all four options unchecked, so each click that follows is a real
            // change; clicking an option already checked would prove nothing.
            clickRow(13);
            QTest::mouseClick(option(trade), Qt::LeftButton);
            expectShown(kHeartGold[trade - 1]);
        }
        // Merely looking through the trades must raise no message box.
        EXPECT_TRUE(presenter.boxes.empty());
    }

    TEST_F(AllTradesTest, EveryTradeIsReachedByKeyboardFromTheOptions)
    {
        // Focus and key presses need an active window.
        activate();
        QTest::mouseClick(option(1), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), option(1));

        // Tab from the options reaches the list, and the lists after it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), list());
        // Tab moves only the focus; the first trade must still be shown.
        expectShown(kHeartGold[0]);
        // The Down key steps the closed list one row at a time. From trade 4 to 5 the checked
        // option has to clear, and the focus must stay on the list while the options are updated.
        for (int trade = 2; trade <= kTrades; ++trade) {
            QTest::keyClick(list(), Qt::Key_Down);
            EXPECT_EQ(QApplication::focusWidget(), list());
            expectShown(kHeartGold[trade - 1]);
        }
        // The way back crosses from trade 5 to 4, where an option has to become checked again.
        for (int trade = kTrades - 1; trade >= 1; --trade) {
            QTest::keyClick(list(), Qt::Key_Up);
            expectShown(kHeartGold[trade - 1]);
        }
        QTest::keyClick(list(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), child("Combo1"));
        // Shift is passed along with Backtab, as a real keyboard would send it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), list());
        EXPECT_TRUE(presenter.boxes.empty());
    }

    TEST_F(AllTradesTest, TheOptionsAndTheListStayInStep)
    {
        // Each step: how a trade is chosen, and the trade.
        enum class By { Option, List, Key };
        // Mixes the three ways so that each has to take over from another, among them going from
        // trade 5, which has no option, to option 2 by key.
        const std::pair<By, int> steps[] = { { By::Option, 3 }, { By::List, 9 }, { By::Option, 2 },
            { By::List, 4 }, { By::Key, 1 }, { By::List, 5 }, { By::Key, 2 }, { By::List, 1 } };
        activate();
        for (const auto& [by, trade] : steps) {
            switch (by) {
            case By::Option:
                QTest::mouseClick(option(trade), Qt::LeftButton);
                break;
            case By::List:
                clickRow(trade);
                break;
            // The focus is put on the option before the wanted one, which does not choose that
            // option, and Right then moves on and checks the next. Trade 2 starts from option 1;
            // trade 1 starts from option 4, where Right wraps round to the first.
            case By::Key:
                // The arrow keys of the option group, from the option focused.
                option(trade == 1 ? 4 : trade - 1)->setFocus();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
                break;
            }
            expectShown(kHeartGold[trade - 1]);
        }
    }

    TEST_F(AllTradesTest, EditsAreSavedIntoTheTradeShownByTheList)
    {
        clickRow(8);
        // Taken before the edit, as the baseline for every field that the save must leave alone.
        const TradeRecord before = stored(8);
        child<QComboBox>("Combo3")->setCurrentIndex(500);
        action("mnuSave")->trigger();

        // The save must have been reported before the file is worth reading.
        ASSERT_TRUE(presenter.sawText(QStringLiteral("Trade Data Saved")));
        TradeRecord expected = before;
        expected.setValue(RecordField::HeldItem, 500);
        EXPECT_EQ(stored(8).value(RecordField::HeldItem), 500u);
        // Goes through every field of this game's record format: only the held item may differ
        // from before, and it must be 500.
        for (const auto& info : TradeRecord::fields(GameRomFixture::game("IPKE").recordFormat()))
            EXPECT_EQ(stored(8).value(info.field), expected.value(info.field)) << info.subject;
        // A held item past Diamond and Pearl's list is one of HeartGold's.
        EXPECT_EQ(str(child<QComboBox>("Combo3")->currentText()),
            std::string(GameList::items(GameFamily::HeartGoldSoulSilver).row(500)));
    }

    // A question about unsaved edits, asked on a change through the list.
    class ListEditsTest : public AllTradesTest,
                          public ::testing::WithParamInterface<SaveAnswer> { };

    TEST_P(ListEditsTest, TheAnswerIsCarriedOutAndCancelPutsTheListBack)
    {
        activate();
        clickRow(7);
        list()->setFocus();
        // An unsaved edit to trade 7, whose stored value is 213.
        child<QComboBox>("Combo1")->setCurrentIndex(25);
        // Queued before the key press, because the question comes up while the key is being
        // handled.
        presenter.answers.push_back(GetParam());

        QTest::keyClick(list(), Qt::Key_Down);

        ASSERT_EQ(presenter.questions.size(), 1u);
        EXPECT_EQ(presenter.questions[0].question, QStringLiteral("Save the changes to trade 7?"));
        // Only Save writes the 25; after Discard or Cancel the file still holds 213.
        EXPECT_EQ(stored(7).value(RecordField::RequestedSpecies),
            GetParam() == SaveAnswer::Save ? 25u : 213u);
        EXPECT_EQ(QApplication::focusWidget(), list());
        // Cancel puts the list back on row 6, which is trade 7, and keeps the unsaved 25 on
        // screen. The checks are spelled out because expectShown demands an unmodified window.
        if (GetParam() == SaveAnswer::Cancel) {
            EXPECT_EQ(list()->currentIndex(), 6);
            EXPECT_EQ(place(), "Cianwood City (loan)");
            EXPECT_EQ(child<QComboBox>("Combo1")->currentIndex(), 25);
            EXPECT_TRUE(form->isWindowModified());
        } else {
            // Index 7 is trade 8, the one the Down key asked for.
            expectShown(kHeartGold[7]);
        }
    }

    INSTANTIATE_TEST_SUITE_P(Answers, ListEditsTest,
        ::testing::Values(SaveAnswer::Save, SaveAnswer::Discard, SaveAnswer::Cancel),
        [](const auto& info) {
            // Names each case by its answer; GoogleTest requires such names to be unique and to
            // have no spaces.
            return info.param == SaveAnswer::Save   ? std::string("Save")
                : info.param == SaveAnswer::Discard ? std::string("Discard")
                                                    : std::string("Cancel");
        });

    TEST_F(AllTradesTest, ACancelledOptionClickGivesTheFocusBackToTheListShowingTheTrade)
    {
        activate();
        clickRow(10);
        // Leaves trade 10 with an unsaved edit, so the option click below has to ask first.
        child<QLineEdit>("id")->setText(QStringLiteral("7"));
        presenter.answers.push_back(SaveAnswer::Cancel);

        QTest::mouseClick(option(2), Qt::LeftButton);

        ASSERT_EQ(presenter.questions.size(), 1u);
        // A click checks a radio button, yet trade 10 has no option of its own. After Cancel
        // option 2 must therefore be unchecked again, with no other option checked in its place.
        EXPECT_FALSE(checkedOption());
        EXPECT_EQ(list()->currentIndex(), 9);
        EXPECT_EQ(place(), "Pewter City");
        // The click had moved the focus to option 2; it returns to the list, the control that
        // shows the current trade.
        EXPECT_EQ(QApplication::focusWidget(), list());
        EXPECT_EQ(child<QLineEdit>("id")->text(), QStringLiteral("7"));
    }

    // The window of each game right after its ROM is opened.
    struct GameCase {
        const char* code;
        GameFamily family;
        bool list;
    };
    void PrintTo(const GameCase& c, std::ostream* os) { *os << c.code; }

    class GameWindowTest : public WindowTest, public ::testing::WithParamInterface<GameCase> {
    protected:
        // isVisible is true only if the ancestors are visible as well, so this gives what is
        // really on screen, at any depth below the central widget.
        QSet<QWidget*> visibleControls() const
        {
            QSet<QWidget*> visible;
            for (QWidget* widget : form->centralWidget()->findChildren<QWidget*>()) {
                if (widget->isVisible())
                    visible.insert(widget);
            }
            return visible;
        }

        // Compares the number of rows and the text of the last one, instead of every row.
        void expectItemsOf(GameFamily family) const
        {
            const GameList& items = GameList::items(family);
            auto* held = child<QComboBox>("Combo3");
            ASSERT_EQ(held->count(), items.rowCount());
            const int last = items.rowCount() - 1;
            EXPECT_EQ(str(held->itemText(last)), std::string(items.row(last)));
        }
    };

    TEST_P(GameWindowTest, OnlyAGameWithMoreThanFourTradesShowsTheListAndEachHasItsItems)
    {
        // Taken before any ROM is opened, so the difference later is exactly what opening one
        // brings into view.
        const QSet<QWidget*> before = visibleControls();
        openRom(makeGameRom(QStringLiteral("game.nds"), GetParam().code));
        ASSERT_TRUE(presenter.boxes.empty());

        // For a HeartGold ROM this is just the list and its label; for a game with four trades it
        // is empty.
        QSet<QWidget*> added = visibleControls() - before;
        if (GetParam().list)
            EXPECT_EQ(added, (QSet<QWidget*> { child("TradeList"), child("TradeListLabel") }));
        else
            EXPECT_TRUE(added.isEmpty());
        // The difference the other way round: opening a ROM must not hide anything either.
        EXPECT_TRUE((before - visibleControls()).isEmpty());
        expectItemsOf(GetParam().family);

        // Another game's ROM after it: its own list, or none, and its items.
        const bool heartGold = GetParam().family == GameFamily::HeartGoldSoulSilver;
        // Switches the list's state in both directions: after HeartGold a Diamond ROM must hide
        // it, and after any of the others a HeartGold ROM must show it. The items have to follow
        // the new game as well.
        openRom(makeGameRom(QStringLiteral("next.nds"), heartGold ? "ADAE" : "IPKE"));
        EXPECT_EQ(child("TradeList")->isVisible(), !heartGold);
        expectItemsOf(heartGold ? GameFamily::DiamondPearl : GameFamily::HeartGoldSoulSilver);
    }

    INSTANTIATE_TEST_SUITE_P(Games, GameWindowTest,
        ::testing::Values(GameCase { "ADAE", GameFamily::DiamondPearl, false },
            GameCase { "APAE", GameFamily::DiamondPearl, false },
            GameCase { "CPUE", GameFamily::Platinum, false },
            GameCase { "IPKE", GameFamily::HeartGoldSoulSilver, true },
            GameCase { "IPGE", GameFamily::HeartGoldSoulSilver, true }));

} // namespace

} // namespace quendle
