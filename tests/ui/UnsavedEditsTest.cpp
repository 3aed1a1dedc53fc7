// ours
#include "FaultyFileSystem.h"
#include "TradeTable.h"
#include "WindowTest.h"

// Qt
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QWindow>

// std
#include <cerrno>
#include <gtest/gtest.h>
#include <ostream>
#include <tuple>

namespace quendle {

namespace {

    // What leaves the trade shown: the four ways the window asks first.
    enum class Trigger { OtherTrade, OpenRom, Quit, CloseBox };
    const char* name(Trigger trigger)
    {
        switch (trigger) {
        case Trigger::OtherTrade:
            return "OtherTrade";
        case Trigger::OpenRom:
            return "OpenRom";
        case Trigger::Quit:
            return "Quit";
        case Trigger::CloseBox:
            return "CloseBox";
        }
        // Reached just by a value outside the enum; without it such a value would run off the end
        // of a function that must return something.
        return "";
    }
    const char* name(SaveAnswer answer)
    {
        return answer == SaveAnswer::Save   ? "Save"
            : answer == SaveAnswer::Discard ? "Discard"
                                            : "Cancel";
    }
    // GoogleTest finds this overload through the argument's namespace and prints the name for the
    // parameter in place of a bare number.
    void PrintTo(Trigger trigger, std::ostream* os) { *os << name(trigger); }

    // Used both as the index picked in the box and as the value expected in the ROM, so the tests
    // rely on the two being the same number. It must differ from kShippedSpecies, or edit() would
    // not change the species.
    constexpr int kEditedSpecies = 25;
    constexpr int kShippedSpecies = 418; // trade 2's requested species

    // Each test starts with trade 2 shown and unedited. edit() makes it differ from the ROM,
    // pull() tries to leave it, and wentOn() or expectTrade2StillEdited() tells how that ended.
    // What was saved is read from the file, not from the window.
    class UnsavedEditsTest : public WindowTest {
    protected:
        // Diamond at a.nds with trade 2 shown, Pearl at b.nds to open next.
        void SetUp() override
        {
            // Must come first: makeRom() and openRom() below need the folder and the window the
            // base class prepares.
            WindowTest::SetUp();
            rom = makeRom(QStringLiteral("a.nds"));
            other = makeRom(QStringLiteral("b.nds"), "APAE");
            openRom(rom);
            QTest::mouseClick(option(2), Qt::LeftButton);
        }

        // For trade 2 this looks up "Option2". The temporary byte array lives until the whole
        // expression ends, so the pointer stays valid during the lookup.
        QRadioButton* option(int trade) const
        {
            return child<QRadioButton>(
                QStringLiteral("Option%1").arg(trade).toLatin1().constData());
        }
        QComboBox* requested() const { return child<QComboBox>("Combo1"); }
        QLineEdit* id() const { return child<QLineEdit>("id"); }

        // Changes one combo box and one line edit, so a save has to carry both kinds of field.
        void edit()
        {
            requested()->setCurrentIndex(kEditedSpecies);
            id()->setText(QStringLiteral("7"));
        }

        // A question is answered from the presenter's queue while this runs, so a test queues its
        // answer before the call and can check the outcome right after it.
        void pull(Trigger trigger)
        {
            switch (trigger) {
            case Trigger::OtherTrade:
                QTest::mouseClick(option(3), Qt::LeftButton);
                break;
            case Trigger::OpenRom:
                openRom(other);
                break;
            case Trigger::Quit:
                action("mnuQuit")->trigger();
                break;
            case Trigger::CloseBox:
                form->close();
                break;
            }
        }

        // Whether the trigger went through: the window left trade 2 for what
        // was asked.
        bool wentOn(Trigger trigger) const
        {
            switch (trigger) {
            case Trigger::OtherTrade:
                // The checked button alone would not prove that trade 3 was loaded, so a label
                // filled from the trade is compared as well.
                return option(3)->isChecked()
                    && child<QLabel>("location")->text() == QStringLiteral("Snowpoint City");
            case Trigger::OpenRom:
                return child<QLabel>("header")->text() == QStringLiteral("Pokémon Pearl");
            // The fixture still owns the window after it is closed, so asking whether it is
            // visible is valid here.
            case Trigger::Quit:
            case Trigger::CloseBox:
                return !form->isVisible();
            }
            return false;
        }

        // A refused change must neither reload trade 2's fields nor leave the check on option 3,
        // and the edits must still count as unsaved.
        void expectTrade2StillEdited() const
        {
            EXPECT_TRUE(option(2)->isChecked());
            EXPECT_FALSE(option(3)->isChecked());
            EXPECT_EQ(requested()->currentIndex(), kEditedSpecies);
            EXPECT_EQ(id()->text(), QStringLiteral("7"));
            EXPECT_EQ(child<QLabel>("header")->text(), QStringLiteral("Pokémon Diamond"));
            EXPECT_TRUE(form->isVisible());
            EXPECT_TRUE(form->isWindowModified());
        }

        // Reads a.nds from disk, so it still looks at the edited ROM after OpenRom has moved the
        // window on to b.nds.
        std::uint16_t storedSpecies() const
        {
            return RomFixture::readField(rom.toStdString(), 2, TradeField::RequestedSpecies);
        }
        std::uint16_t storedId() const
        {
            return RomFixture::readField(rom.toStdString(), 2, TradeField::IdNo);
        }

        QString rom;
        QString other;
    };

    class AnswerTest : public UnsavedEditsTest,
                       public ::testing::WithParamInterface<std::tuple<Trigger, SaveAnswer>> { };

    TEST_P(AnswerTest, TheUsersAnswerIsCarriedOut)
    {
        const auto [trigger, answer] = GetParam();
        edit();
        // Drops what was recorded during set-up, so that the counts below cover the trigger alone.
        presenter.boxes.clear();
        presenter.answers.push_back(answer);

        pull(trigger);

        // Stops the test on a wrong count, because the next lines index the first question.
        ASSERT_EQ(presenter.questions.size(), 1u);
        EXPECT_EQ(presenter.questions[0].question, QStringLiteral("Save the changes to trade 2?"));
        EXPECT_EQ(presenter.questions[0].owner, form.get());
        EXPECT_EQ(presenter.questions[0].title, QStringLiteral("Quendle"));
        switch (answer) {
        case SaveAnswer::Save:
            EXPECT_EQ(storedSpecies(), kEditedSpecies);
            EXPECT_EQ(storedId(), 7);
            ASSERT_EQ(presenter.boxes.size(), 1u);
            EXPECT_EQ(presenter.boxes[0].text, QStringLiteral("Trade Data Saved"));
            EXPECT_TRUE(wentOn(trigger));
            break;
        case SaveAnswer::Discard:
            EXPECT_EQ(storedSpecies(), kShippedSpecies);
            EXPECT_TRUE(presenter.boxes.empty());
            EXPECT_TRUE(wentOn(trigger));
            break;
        case SaveAnswer::Cancel:
            EXPECT_EQ(storedSpecies(), kShippedSpecies);
            EXPECT_TRUE(presenter.boxes.empty());
            EXPECT_FALSE(wentOn(trigger));
            expectTrade2StillEdited();
            break;
        }
    }

    const auto kTriggers = ::testing::Values(
        Trigger::OtherTrade, Trigger::OpenRom, Trigger::Quit, Trigger::CloseBox);

    // Four triggers with three answers give twelve tests. The names are joined without a
    // separator, as in "QuitDiscard", because GoogleTest does not take spaces or punctuation in
    // them.
    INSTANTIATE_TEST_SUITE_P(EveryTriggerAndAnswer, AnswerTest,
        ::testing::Combine(kTriggers,
            ::testing::Values(SaveAnswer::Save, SaveAnswer::Discard, SaveAnswer::Cancel)),
        [](const auto& info) {
            return std::string(name(std::get<0>(info.param))) + name(std::get<1>(info.param));
        });

    class TriggerTest : public UnsavedEditsTest, public ::testing::WithParamInterface<Trigger> { };

    TEST_P(TriggerTest, WithoutEditsNothingIsAsked)
    {
        // Changed and changed back is no edit.
        requested()->setCurrentIndex(kEditedSpecies);
        requested()->setCurrentIndex(kShippedSpecies);
        presenter.boxes.clear();

        pull(GetParam());

        EXPECT_TRUE(presenter.questions.empty());
        EXPECT_TRUE(presenter.boxes.empty());
        EXPECT_TRUE(wentOn(GetParam()));
    }

    TEST_P(TriggerTest, AFailedSaveKeepsTheTradeShown)
    {
        edit();
        presenter.boxes.clear();
        presenter.answers.push_back(SaveAnswer::Save);
        // Armed after the ROM is open, so that the fault meets the save and not the set-up.
        files.arm(FileOp::Write, 1, EIO);

        pull(GetParam());

        // Had the fault not been met, the checks below would say nothing about a failed save.
        ASSERT_TRUE(files.fired());
        EXPECT_EQ(presenter.questions.size(), 1u);
        EXPECT_FALSE(presenter.sawText(QStringLiteral("Trade Data Saved")));
        // The failure's one box, and no second one from the window.
        EXPECT_EQ(presenter.boxes.size(), 1u);
        EXPECT_FALSE(wentOn(GetParam()));
        expectTrade2StillEdited();
    }

    INSTANTIATE_TEST_SUITE_P(EveryTrigger, TriggerTest, kTriggers,
        [](const auto& info) { return std::string(name(info.param)); });

    TEST_F(UnsavedEditsTest, CancelledTradeChangeByKeyPutsCheckAndFocusBack)
    {
        edit();
        activate();
        option(2)->setFocus();
        // An arrow key moves focus and check together to a neighbouring radio button, so the
        // window has both to put back. No answer is queued, which makes the presenter reply
        // Cancel. The window was activated first because focusWidget() reports nothing for an
        // inactive application.
        QTest::keyClick(option(2), Qt::Key_Right);

        EXPECT_EQ(presenter.questions.size(), 1u);
        EXPECT_EQ(QApplication::focusWidget(), option(2));
        expectTrade2StillEdited();
    }

    TEST_F(UnsavedEditsTest, TheTitleIsMarkedExactlyWhileEditsAreUnsaved)
    {
        // Reads the title handed to the platform window, where Qt has already replaced the [*]
        // placeholder; windowTitle() would still contain it.
        const auto shownTitle = [this] { return form->windowHandle()->title(); };
        EXPECT_EQ(shownTitle(), QStringLiteral("a.nds — Pokémon Quendle"));

        requested()->setCurrentIndex(kEditedSpecies);
        EXPECT_TRUE(form->isWindowModified());
        EXPECT_EQ(shownTitle(), QStringLiteral("a.nds* — Pokémon Quendle"));
        requested()->setCurrentIndex(kShippedSpecies);
        EXPECT_FALSE(form->isWindowModified());

        // With everything selected, the typed 9 replaces the old number instead of being added to
        // it. Typing goes through the key events a user would cause, unlike setText().
        id()->selectAll();
        QTest::keyClicks(id(), QStringLiteral("9"));
        EXPECT_TRUE(form->isWindowModified());
        action("mnuSave")->trigger();
        EXPECT_FALSE(form->isWindowModified());
        EXPECT_EQ(shownTitle(), QStringLiteral("a.nds — Pokémon Quendle"));

        id()->setText(QStringLiteral("1"));
        // Leaving the edited trade raises the question. With the edits discarded, the next trade
        // starts without a mark.
        presenter.answers.push_back(SaveAnswer::Discard);
        QTest::mouseClick(option(4), Qt::LeftButton);
        EXPECT_FALSE(form->isWindowModified());
    }

} // namespace

} // namespace quendle
