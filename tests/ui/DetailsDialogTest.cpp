// ours
#include "DetailsDialog.h"
#include "CartridgeImage.h"
#include "FaultyFileSystem.h"
#include "GameTable.h"
#include "MessageArchiveFixture.h"
#include "Personality.h"
#include "RecordingView.h"
#include "RomProbe.h"
#include "ScratchDir.h"
#include "TradeEditor.h"
#include "TradeRomLayouts.h"

// Qt
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

// std
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace quendle {

namespace {

    // Trade 1 as the game ships it: its public ID and personality value.
    constexpr std::uint16_t kPublicId = 25643;
    // 142 = 5 * 25 + 17, and nature 17 is Quiet. The upper half is 0, so under secret ID 0 the
    // shiny sum is 25643 ^ 142 = 25765, while shiny needs a result below 8.
    constexpr std::uint32_t kPersonality = 142;

    // Built from the record's own field table, so a field added there counts as read in these
    // tests too.
    std::set<RecordField> allFields()
    {
        std::set<RecordField> all;
        for (const auto& info : TradeRecord::fields())
            all.insert(info.field);
        return all;
    }

    // The six IVs differ from one another, and so do the five contest values, so a box wired to
    // its neighbour's field shows up as a wrong number. 0, 31 and 255 sit at the ends of their
    // ranges.
    TradeRecord tradeOne()
    {
        TradeRecord record;
        const std::pair<RecordField, std::uint32_t> values[] = {
            { RecordField::IvHp, 20 },
            { RecordField::IvAttack, 3 },
            { RecordField::IvDefense, 31 },
            { RecordField::IvSpeed, 0 },
            { RecordField::IvSpAtk, 15 },
            { RecordField::IvSpDef, 7 },
            { RecordField::Id, kPublicId },
            { RecordField::SecretId, 0 },
            { RecordField::Cool, 10 },
            { RecordField::Beauty, 20 },
            { RecordField::Cute, 30 },
            { RecordField::Smart, 40 },
            { RecordField::Tough, 255 },
            { RecordField::Personality, kPersonality },
            { RecordField::TrainerGender, 1 },
            { RecordField::Language, 2 },
        };
        for (const auto& [field, value] : values)
            record.setValue(field, value);
        return record;
    }

    // Finds a control by type and object name at any depth, so the dialog's object names are fixed
    // by these tests. ASSERT_NE cannot be used in a function that returns a value; a missing
    // control is therefore reported by name before the caller gets the null pointer.
    template <typename Widget> Widget* child(QWidget& parent, const char* name)
    {
        auto* widget = parent.findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // toStdString() gives UTF-8, which is what lets a label be compared with a literal such as the
    // one with the star.
    std::string text(QDialog& dialog, const char* labelName)
    {
        return child<QLabel>(dialog, labelName)->text().toStdString();
    }

    // Replaces what the box holds by sending real key events, so validators and change signals run
    // after each key as they do for a user. Without selecting first, the keys would be added to
    // the old text.
    void typeInto(QWidget* box, const QString& typed)
    {
        // QAbstractSpinBox is the base of both QSpinBox and QDoubleSpinBox, so this branch serves
        // the personality box as well.
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(box))
            spin->selectAll();
        else if (auto* edit = qobject_cast<QLineEdit*>(box))
            edit->selectAll();
        QTest::keyClicks(box, typed);
    }

    // A QSpinBox holds an int and ends at 2147483647, short of the 4294967295 a personality can
    // reach. A double holds each 32-bit integer exactly, so the cast back loses nothing.
    std::uint32_t personality(QDialog& dialog)
    {
        return static_cast<std::uint32_t>(child<QDoubleSpinBox>(dialog, "personality")->value());
    }

    // Independent of the picker: every value from `from` up to the answer is
    // checked for the wanted pair.
    void expectSmallestFrom(std::uint32_t from, std::uint32_t answer, int nature, bool shiny,
        std::uint16_t secretId = 0)
    {
        // With an answer below the start the loop would run zero times and prove nothing. ASSERT
        // leaves only this helper; the calling test goes on.
        ASSERT_GE(answer, from);
        EXPECT_EQ(Personality::nature(answer), nature);
        EXPECT_EQ(Personality::isShiny(answer, kPublicId, secretId), shiny);
        // The answer itself is left out, as the two checks before have already covered it. Equal
        // ends are fine: the starting value may be its own answer.
        for (std::uint32_t x = from; x < answer; ++x) {
            if (Personality::nature(x) == nature
                && Personality::isShiny(x, kPublicId, secretId) == shiny) {
                // Stops at the first smaller match, so a picker that skips far ahead gives one
                // message and not thousands.
                ADD_FAILURE() << x << " comes before " << answer;
                return;
            }
        }
    }

    // Names as an undamaged Diamond ROM gives them, ready for editing.
    DetailsDialog::Names shippedNames()
    {
        DetailsDialog::Names names;
        names.available = true;
        // The current and the stored name start out the same, which stands for a trade whose names
        // have no edit yet.
        names.nickname = names.storedNickname = "Kazza";
        names.trainerName = names.storedTrainerName = "Hilary";
        // The dialog gets only a pointer to these rules, so they must outlive this function; a
        // plain local would leave the pointer dangling.
        static const TradeNames diamond(*GameTable::find("ADAE"));
        names.rules = &diamond;
        // Entry 0 is the nickname and entry 4 the trainer name. Their limits are 10 and 7, so
        // Kazza (5) shows 5 left and Hilary (6) shows 1 left.
        names.nicknameLimit = diamond.limit(0);
        names.trainerNameLimit = diamond.limit(4);
        return names;
    }

    // Opens the dialog without touching it and compares each control with tradeOne(). A value
    // clamped or rounded on its way into a box would also turn up in changedFields() at the end.
    TEST(DetailsDialogTest, ShowsTheRecordWithItsNatureAndShininess)
    {
        DetailsDialog dialog(tradeOne(), allFields(), kPublicId, shippedNames());
        const std::pair<const char*, int> boxes[]
            = { { "ivHp", 20 }, { "ivAttack", 3 }, { "ivDefense", 31 }, { "ivSpeed", 0 },
                  { "ivSpAtk", 15 }, { "ivSpDef", 7 }, { "secretId", 0 }, { "cool", 10 },
                  { "beauty", 20 }, { "cute", 30 }, { "smart", 40 }, { "tough", 255 } };
        for (const auto& [name, value] : boxes)
            EXPECT_EQ(child<QSpinBox>(dialog, name)->value(), value) << name;
        EXPECT_EQ(personality(dialog), kPersonality);
        EXPECT_EQ(text(dialog, "natureName"), "Quiet");
        EXPECT_EQ(text(dialog, "shinyMark"), "Not shiny");
        EXPECT_EQ(child<QComboBox>(dialog, "nature")->currentText().toStdString(), "Quiet");
        EXPECT_FALSE(child<QCheckBox>(dialog, "shiny")->isChecked());
        // The record stores 1 and 2 for these; the lists must turn the stored codes into words.
        EXPECT_EQ(child<QComboBox>(dialog, "trainerGender")->currentText().toStdString(), "Female");
        EXPECT_EQ(child<QComboBox>(dialog, "language")->currentText().toStdString(), "English");
        EXPECT_EQ(child<QLineEdit>(dialog, "nickname")->text().toStdString(), "Kazza");
        EXPECT_EQ(child<QLineEdit>(dialog, "trainerName")->text().toStdString(), "Hilary");
        // Shown and left alone is no change at all.
        EXPECT_TRUE(dialog.changedFields().empty());
        EXPECT_EQ(dialog.values(), tradeOne());
    }

    // Nature and shininess are not stored: both are worked out from the personality. Picking one
    // must therefore move the personality to the next value that has the wanted property and still
    // keeps the other.
    TEST(DetailsDialogTest, TheNatureListAndTheShinyBoxEachKeepTheOtherProperty)
    {
        DetailsDialog dialog(tradeOne(), allFields(), kPublicId, shippedNames());
        auto* nature = child<QComboBox>(dialog, "nature");
        // The list starts on row 17, so Home is a real change of row and triggers a pick.
        QTest::keyClick(nature, Qt::Key_Home); // Hardy, row 0
        const std::uint32_t hardy = personality(dialog);
        // The next multiple of 25 from 142 is 150, and 25643 ^ 150 is far above 7, so 150 is both
        // Hardy and not shiny.
        expectSmallestFrom(kPersonality, hardy, 0, false);
        EXPECT_EQ(text(dialog, "natureName"), "Hardy");
        EXPECT_EQ(text(dialog, "shinyMark"), "Not shiny");

        auto* shiny = child<QCheckBox>(dialog, "shiny");
        QTest::mouseClick(shiny, Qt::LeftButton);
        const std::uint32_t shinyHardy = personality(dialog);
        // With upper half h the lower half must lie in 25640..25647 for h from 0 to 3. No multiple
        // of 25 falls there until h = 3: 3 * 65536 + 25642 = 222250, where 25643 ^ 3 ^ 25642 = 2.
        // The search starts from the value just picked, not from the stored one.
        expectSmallestFrom(hardy, shinyHardy, 0, true);
        EXPECT_TRUE(shiny->isChecked());
        EXPECT_EQ(text(dialog, "shinyMark"), "★ Shiny");
        EXPECT_EQ(nature->currentIndex(), 0);
        // Two picks, yet one changed field, as both controls write to the personality alone.
        EXPECT_EQ(dialog.changedFields(), std::set<RecordField> { RecordField::Personality });
        EXPECT_EQ(dialog.values().value(RecordField::Personality), shinyHardy);
    }

    // Shininess depends on the secret ID as well as the personality, so an edit of either has to
    // refresh the mark and the check box.
    TEST(DetailsDialogTest, TheShinyMarkFollowsTheSecretId)
    {
        DetailsDialog dialog(tradeOne(), allFields(), kPublicId, shippedNames());
        // The one secret ID that makes the four halves cancel out.
        const auto secretId = static_cast<std::uint16_t>(kPublicId ^ kPersonality);
        // 25643 ^ 142 = 25765. With it the XOR of both IDs and both personality halves is 0, the
        // clearest case of shiny.
        typeInto(child<QSpinBox>(dialog, "secretId"), QString::number(secretId));
        EXPECT_EQ(text(dialog, "shinyMark"), "★ Shiny");
        EXPECT_TRUE(child<QCheckBox>(dialog, "shiny")->isChecked());
        // Picking a nature now keeps it shiny under that secret ID.
        QTest::keyClick(child<QComboBox>(dialog, "nature"), Qt::Key_Home);
        // Under this secret ID the lower half must be 136..143 when the upper half is 0 or 1. From
        // 142 up no multiple of 25 fits with 0; with 1 the first is 65536 + 139 = 65675. A picker
        // still using the stored secret ID of 0 would fail here.
        expectSmallestFrom(kPersonality, personality(dialog), 0, true, secretId);
        EXPECT_EQ(dialog.changedFields(),
            (std::set<RecordField> { RecordField::SecretId, RecordField::Personality }));
    }

    // The picker searches upwards from the current value and does not wrap round to 0, so at the
    // top of the range a pick can come up empty.
    TEST(DetailsDialogTest, APickWithNoValueLeftLeavesThePersonalityAndSaysSo)
    {
        TradeRecord record = tradeOne();
        // The largest 32-bit value: nothing lies above it to be picked. 4294967295 % 25 is 20, and
        // its two equal halves cancel out, which leaves 25643, well above 7.
        record.setValue(RecordField::Personality, 0xFFFFFFFF); // nature 20, not shiny
        DetailsDialog dialog(record, allFields(), kPublicId, shippedNames());
        auto* nature = child<QComboBox>(dialog, "nature");
        auto* shiny = child<QCheckBox>(dialog, "shiny");
        // Guards the key press below: if the list already stood on row 0, Home would change
        // nothing and no pick would be tried.
        ASSERT_EQ(nature->currentIndex(), 20);
        EXPECT_EQ(text(dialog, "personalityNote"), "");

        QTest::keyClick(nature, Qt::Key_Home);
        EXPECT_EQ(personality(dialog), 0xFFFFFFFFu);
        // The key press has already moved the list to Hardy, so the dialog must put it back;
        // otherwise the list would contradict the unchanged personality.
        EXPECT_EQ(nature->currentIndex(), 20);
        EXPECT_NE(text(dialog, "personalityNote"), "");

        QTest::mouseClick(shiny, Qt::LeftButton);
        EXPECT_EQ(personality(dialog), 0xFFFFFFFFu);
        // The same for the check box, which the click itself had ticked.
        EXPECT_FALSE(shiny->isChecked());
        EXPECT_NE(text(dialog, "personalityNote"), "");
        EXPECT_TRUE(dialog.changedFields().empty());

        // A value typed afterwards clears the note.
        typeInto(child<QDoubleSpinBox>(dialog, "personality"), QStringLiteral("5"));
        EXPECT_EQ(text(dialog, "personalityNote"), "");
    }

    // changedFields() is what decides which fields become edits, so it must neither miss a change
    // nor name a field that ended where it began.
    TEST(DetailsDialogTest, GivesExactlyTheFieldsTheUserChanged)
    {
        DetailsDialog dialog(tradeOne(), allFields(), kPublicId, shippedNames());
        typeInto(child<QSpinBox>(dialog, "ivAttack"), QStringLiteral("29"));
        typeInto(child<QSpinBox>(dialog, "tough"), QStringLiteral("0"));
        // End and Home pick the last and the first row whatever the list holds in between.
        QTest::keyClick(child<QComboBox>(dialog, "language"), Qt::Key_End); // Korean
        QTest::keyClick(child<QComboBox>(dialog, "trainerGender"), Qt::Key_Home); // Male
        // Changed and changed back: not among them.
        typeInto(child<QSpinBox>(dialog, "cool"), QStringLiteral("11"));
        typeInto(child<QSpinBox>(dialog, "cool"), QStringLiteral("10"));

        EXPECT_EQ(dialog.changedFields(),
            (std::set<RecordField> { RecordField::IvAttack, RecordField::Tough,
                RecordField::TrainerGender, RecordField::Language }));
        TradeRecord expected = tradeOne();
        expected.setValue(RecordField::IvAttack, 29);
        expected.setValue(RecordField::Tough, 0);
        expected.setValue(RecordField::TrainerGender, 0);
        // The last row stands for code 8. Row and code are not the same number, as code 6 has no
        // language of its own in the list.
        expected.setValue(RecordField::Language, 8);
        EXPECT_EQ(dialog.values(), expected);
    }

    // Types values just past the ends of their fields with real keys, since setting a box from
    // code would bypass the handling of typed text.
    TEST(DetailsDialogTest, AValueOutsideItsFieldCannotBeEntered)
    {
        struct Case {
            const char* box;
            RecordField field;
            const char* typed;
        };
        // One step past each end: an IV stops at 31, a secret ID at 65535, a contest value at 255
        // and a personality at 4294967295; -1 lies just below 0.
        const Case cases[] = {
            { "ivHp", RecordField::IvHp, "32" },
            { "ivSpDef", RecordField::IvSpDef, "-1" },
            { "secretId", RecordField::SecretId, "65536" },
            { "beauty", RecordField::Beauty, "256" },
            { "personality", RecordField::Personality, "4294967296" },
            { "personality", RecordField::Personality, "-1" },
        };
        for (const Case& c : cases) {
            // A new dialog for each case, so that what one refused entry leaves behind cannot
            // affect the next.
            DetailsDialog dialog(tradeOne(), allFields(), kPublicId, shippedNames());
            typeInto(child<QWidget>(dialog, c.box), QString::fromLatin1(c.typed));
            // Which value remains is left open, since a box may refuse the last key or settle on
            // another number. It only has to be valid for its field and differ from what was
            // typed.
            const std::uint32_t value = dialog.values().value(c.field);
            EXPECT_EQ(TradeRecord::check(c.field, value), std::nullopt) << c.box << " " << c.typed;
            EXPECT_NE(std::to_string(value), c.typed) << c.box;
        }
    }

    // A field can be missing from the known set when it could not be read. Its control must then
    // offer nothing that could pass for a real value.
    TEST(DetailsDialogTest, UnreadFieldsAreDisabledEmptyAndNeverChanged)
    {
        std::set<RecordField> known = allFields();
        for (RecordField unread :
            { RecordField::IvHp, RecordField::Personality, RecordField::Language })
            known.erase(unread);
        // The record still holds 20, 142 and 2 for the three fields, so blank controls show that
        // the dialog goes by the known set and not by the numbers.
        DetailsDialog dialog(tradeOne(), known, kPublicId, shippedNames());
        auto* hp = child<QSpinBox>(dialog, "ivHp");
        EXPECT_FALSE(hp->isEnabled());
        EXPECT_EQ(hp->text(), QString());
        auto* value = child<QDoubleSpinBox>(dialog, "personality");
        EXPECT_FALSE(value->isEnabled());
        EXPECT_EQ(value->text(), QString());
        for (const char* name : { "nature", "language" }) {
            EXPECT_FALSE(child<QComboBox>(dialog, name)->isEnabled()) << name;
            // Index -1 means no row is selected; row 0 would look like a value that had been read.
            EXPECT_EQ(child<QComboBox>(dialog, name)->currentIndex(), -1) << name;
        }
        // Nature, shininess and their labels have no field of their own, but they depend on the
        // personality and so go blank with it.
        EXPECT_FALSE(child<QCheckBox>(dialog, "shiny")->isEnabled());
        EXPECT_EQ(text(dialog, "natureName"), "");
        EXPECT_EQ(text(dialog, "shinyMark"), "");

        // An edit elsewhere must not drag the unread fields into the result.
        typeInto(child<QSpinBox>(dialog, "cute"), QStringLiteral("31"));
        EXPECT_EQ(dialog.changedFields(), std::set<RecordField> { RecordField::Cute });
    }

    // A ROM may hold numbers that a field does not allow. Opening the dialog must not quietly
    // replace them with the nearest valid value.
    TEST(DetailsDialogTest, AStoredValueOutsideItsFieldIsShownAndKeptUntilTheUserPicksAnother)
    {
        TradeRecord record = tradeOne();
        // 0xB7B6B5B4 is 3082204596, above the top of an int, so the box cannot carry it as its own
        // number and shows it as text.
        record.setValue(RecordField::IvHp, 0xB7B6B5B4);
        record.setValue(RecordField::TrainerGender, 7);
        record.setValue(RecordField::Language, 6);
        DetailsDialog dialog(record, allFields(), kPublicId, shippedNames());
        auto* hp = child<QSpinBox>(dialog, "ivHp");
        EXPECT_EQ(hp->text().toStdString(), "3082204596 (as stored)");
        EXPECT_EQ(child<QComboBox>(dialog, "trainerGender")->currentText().toStdString(),
            "7 (as stored)");
        EXPECT_EQ(
            child<QComboBox>(dialog, "language")->currentText().toStdString(), "6 (as stored)");
        EXPECT_TRUE(dialog.changedFields().empty());
        // Compares the raw record, so a stored value that was only displayed properly but came
        // back clamped would fail.
        EXPECT_EQ(dialog.values(), record);

        QTest::keyClick(hp, Qt::Key_Up);
        // The stored value takes the step just below the valid range, so one step up lands on 0,
        // the lowest IV.
        EXPECT_EQ(hp->value(), 0);
        EXPECT_EQ(dialog.changedFields(), std::set<RecordField> { RecordField::IvHp });
        EXPECT_EQ(dialog.values().value(RecordField::IvHp), 0u);
        // One step back down is the stored value again.
        QTest::keyClick(hp, Qt::Key_Down);
        EXPECT_TRUE(dialog.changedFields().empty());
    }

    // The counters follow each edit of the names. A name that is too long only turns its counter;
    // the note stays empty until a character cannot be encoded.
    TEST(DetailsDialogTest, TheRemainingCapacityFollowsTheTyping)
    {
        // Kazza (5 of 10) and Hilary (6 of 7): the game's limits alone count,
        // as a names file without room grows.
        struct Case {
            const char* nickname;
            const char* trainer;
            const char* nicknameLeft;
            const char* trainerLeft;
            const char* note;
        };
        // Against limits of 10 and 7: Kazzaab has 7 characters and leaves 3, Kazzaabcdef has 11
        // and is 1 too long, Hilaryxy has 8 and is 1 too long. The last case cannot be counted at
        // all, so words replace the number.
        const Case cases[] = {
            { "Kazza", "Hilary", "5 left", "1 left", "" },
            { "Kazzaab", "Hilary", "3 left", "1 left", "" },
            { "Kazzaabcd", "Hilary", "1 left", "1 left", "" },
            { "Kazzaabcde", "Hilary", "0 left", "1 left", "" },
            { "Kazzaabcdef", "Hilary", "1 too long", "1 left", "" },
            { "Kaz", "Hilaryxy", "7 left", "1 too long", "" },
            { "Kazza", "Mo", "5 left", "5 left", "" },
            { "K[", "Hilary", "Cannot be written", "1 left",
                "Nickname: the character \"[\" (U+005B) has no code in the games' text." },
        };
        for (const Case& c : cases) {
            DetailsDialog dialog(tradeOne(), allFields(), kPublicId, shippedNames());
            typeInto(child<QLineEdit>(dialog, "nickname"), QString::fromUtf8(c.nickname));
            typeInto(child<QLineEdit>(dialog, "trainerName"), QString::fromUtf8(c.trainer));
            EXPECT_EQ(text(dialog, "nicknameLeft"), c.nicknameLeft) << c.nickname;
            EXPECT_EQ(text(dialog, "trainerNameLeft"), c.trainerLeft) << c.trainer;
            EXPECT_EQ(text(dialog, "namesNote"), c.note) << c.nickname;
            // An overlong name must come back whole: the line edit neither cuts it off nor blocks
            // the extra keys.
            EXPECT_EQ(dialog.nickname(), c.nickname);
            EXPECT_EQ(dialog.trainerName(), c.trainer);
        }
    }

    // Trouble with the names must not cost the user the rest of the dialog.
    TEST(DetailsDialogTest, UnavailableNamesShowTheReasonAndDisableTheFields)
    {
        // Only the reason is filled in. The available flag keeps its default, and the disabled
        // fields below rest on that.
        DetailsDialog::Names names;
        names.problem = QStringLiteral("The trade names' message file is damaged.");
        DetailsDialog dialog(tradeOne(), allFields(), kPublicId, names);
        EXPECT_EQ(text(dialog, "namesNote"), "The trade names' message file is damaged.");
        for (const char* name : { "nickname", "trainerName" }) {
            EXPECT_FALSE(child<QLineEdit>(dialog, name)->isEnabled()) << name;
            EXPECT_EQ(child<QLineEdit>(dialog, name)->text(), QString()) << name;
        }
        EXPECT_EQ(text(dialog, "nicknameLeft"), "");
        EXPECT_EQ(text(dialog, "trainerNameLeft"), "");
        // The record is still there to edit.
        EXPECT_TRUE(child<QSpinBox>(dialog, "cool")->isEnabled());
    }

    // Walks the dialog with the Tab key alone, as a keyboard user does, and checks at each stop
    // that a screen reader has something to say.
    TEST(DetailsDialogTest, EveryControlIsReachedByTabAndHasAnAccessibleName)
    {
        DetailsDialog dialog(tradeOne(), allFields(), kPublicId, shippedNames());
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        // Keyboard focus belongs to the active window; until this one is active, focusWidget() may
        // be null or belong elsewhere.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // The order of this list is the expected tab order, so a control added to the dialog needs
        // its place here too.
        const char* controls[] = { "ivHp", "ivAttack", "ivDefense", "ivSpeed", "ivSpAtk", "ivSpDef",
            "cool", "beauty", "cute", "smart", "tough", "secretId", "personality", "nature",
            "shiny", "trainerGender", "language", "nickname", "trainerName" };
        child<QWidget>(dialog, controls[0])->setFocus();
        for (const char* expected : controls) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            // A spin box's own line edit takes the focus for it.
            QWidget* control = qobject_cast<QAbstractSpinBox*>(focus->parentWidget())
                ? focus->parentWidget()
                : focus;
            EXPECT_EQ(control->objectName().toStdString(), expected);
            EXPECT_FALSE(control->accessibleName().isEmpty()) << expected;
            // Tab goes to the widget that really has the focus, so a wrong stop shows up in the
            // next round. The last Tab leaves the list and is not checked.
            QTest::keyClick(focus, Qt::Key_Tab);
        }
    }

    // What a screen reader reads for a label: its name, then its description.
    std::pair<std::string, std::string> readOut(QDialog& dialog, const char* labelName)
    {
        // Qt keeps ownership of the interface, so it must not be deleted here.
        QAccessibleInterface* label
            = QAccessible::queryAccessibleInterface(child<QLabel>(dialog, labelName));
        // Two empty strings match none of the expected pairs, so a label without an interface
        // fails its test instead of crashing it.
        if (!label)
            return {};
        return { label->text(QAccessible::Name).toStdString(),
            label->text(QAccessible::Description).toStdString() };
    }

    // The shown value is the accessible name and its meaning the description, so a reader speaks
    // the value first. The name has to be renewed whenever the label's text changes.
    TEST(DetailsDialogTest, ValueLabelsAreReadOutWithTheValueTheyShow)
    {
        DetailsDialog dialog(tradeOne(), allFields(), kPublicId, shippedNames());
        using Read = std::pair<std::string, std::string>;
        EXPECT_EQ(readOut(dialog, "natureName"), Read("Quiet", "Nature of the personality value"));
        EXPECT_EQ(
            readOut(dialog, "shinyMark"), Read("Not shiny", "Shininess of the personality value"));
        EXPECT_EQ(readOut(dialog, "nicknameLeft"), Read("5 left", "Nickname: characters left"));
        EXPECT_EQ(
            readOut(dialog, "trainerNameLeft"), Read("1 left", "Trainer name: characters left"));

        // Each change is read as it is shown.
        typeInto(child<QDoubleSpinBox>(dialog, "personality"), QStringLiteral("1"));
        EXPECT_EQ(readOut(dialog, "natureName").first, "Lonely");
        // From 1, which is Lonely, the next shiny Lonely value is 65536 + 25640 = 91176.
        QTest::mouseClick(child<QCheckBox>(dialog, "shiny"), Qt::LeftButton);
        EXPECT_EQ(readOut(dialog, "shinyMark").first, "★ Shiny");
        typeInto(child<QLineEdit>(dialog, "nickname"), QStringLiteral("Kazzamm"));
        EXPECT_EQ(readOut(dialog, "nicknameLeft").first, "3 left");
        typeInto(child<QLineEdit>(dialog, "nickname"), QStringLiteral("Kazzaabcdef"));
        EXPECT_EQ(readOut(dialog, "nicknameLeft").first, "1 too long");
        // Ties the spoken name to the visible text, so the two cannot drift apart.
        EXPECT_EQ(readOut(dialog, "nicknameLeft").first, text(dialog, "nicknameLeft"));
    }

    // The whole command against the model, on a ROM with a file table and the
    // names' message archive.
    class DetailsEditTest : public ::testing::Test {
    protected:
        // Writes a ROM, opens it and selects trade 1, in that order, as the editor needs the file
        // on disk first. The returned image is the state before any save, which tests compare with
        // the file afterwards.
        CartridgeImage make(MessageArchiveFixture::Names form)
        {
            CartridgeBuilder builder = TradeRomLayouts::builder(TradeRomLayouts::Layout::Shipped);
            MessageArchiveFixture::addTo(builder, form);
            CartridgeImage image = builder.build();
            EXPECT_TRUE(image.write(rom));
            editor.openRom(rom);
            editor.selectTrade(1);
            EXPECT_EQ(editor.selectedTrade(), std::optional<int>(1));
            return image;
        }
        FileSpan namesSpan() { return RomProbe::namesSpan(rom); }
        // The callback plays the user: it gets the finished dialog, works its controls and returns
        // the result code that closing it would give.
        bool edit(const DetailsDialog::Run& run)
        {
            return DetailsDialog::edit(editor, kPublicId, view, nullptr, run);
        }

        // Order matters here: the path is made from the directory, and the editor is built on the
        // view and the file system. Members are destroyed in reverse, so the editor goes before
        // the things it uses.
        ScratchDir dir;
        const std::string rom = dir.path("diamond.nds");
        RecordingView view;
        FaultyFileSystem files;
        TradeEditor editor { view, files };
    };

    // Follows an edit through its stages: typed in the dialog, held by the editor, then written to
    // the ROM by saveRom().
    TEST_F(DetailsEditTest, OkThenSaveWritesExactlyTheChangedFieldsAndTheName)
    {
        const CartridgeImage image = make(MessageArchiveFixture::Names::WithSpareRoom);
        const std::int64_t record = editor.location().recordOffset(1);
        const auto before = RomFixture::readBytes(rom, record, TradeRecord::kSize);
        // The expected record starts from the bytes in this ROM and not from tradeOne(), since the
        // fixture decides what is stored here.
        const auto stored = *TradeRecord::parse(before.data(), before.size());
        std::uint32_t picked = 0;
        const bool kept = edit([&](DetailsDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), "Trade 1 Details");
            EXPECT_EQ(text(dialog, "nicknameLeft"), "5 left");
            typeInto(child<QSpinBox>(dialog, "ivSpeed"), QStringLiteral("12"));
            QTest::keyClick(child<QComboBox>(dialog, "nature"), Qt::Key_Home);
            // Copied out while the dialog exists; the value is needed later to build the expected
            // record.
            picked = personality(dialog);
            typeInto(child<QLineEdit>(dialog, "nickname"), QStringLiteral("Kazzie"));
            return static_cast<int>(QDialog::Accepted);
        });
        ASSERT_TRUE(kept);
        EXPECT_TRUE(view.messages().empty());
        EXPECT_TRUE(editor.hasUnsavedEdits());
        // The nickname is not a record field, so its edit is missing from this set and is checked
        // on its own.
        EXPECT_EQ(editor.editedFields(),
            (std::set<RecordField> { RecordField::IvSpeed, RecordField::Personality }));
        EXPECT_EQ(editor.nickname(), "Kazzie");
        // Nothing is written before Save.
        EXPECT_EQ(image.firstDifference(rom), std::nullopt);

        ASSERT_TRUE(editor.saveRom());
        // back() on an empty list is undefined behaviour, so the test has to stop here if saving
        // said nothing.
        ASSERT_FALSE(view.messages().empty());
        EXPECT_EQ(view.messages().back().text, TradeEditor::kSaved);
        EXPECT_FALSE(editor.hasUnsavedEdits());

        TradeRecord expected = stored;
        expected.setValue(RecordField::IvSpeed, 12);
        expected.setValue(RecordField::Personality, picked);
        const auto after = RomFixture::readBytes(rom, record, TradeRecord::kSize);
        // Comparing the whole record also catches a save that alters a field the user left alone.
        EXPECT_EQ(
            after, std::vector<std::uint8_t>(expected.bytes().begin(), expected.bytes().end()));
        EXPECT_EQ(Personality::nature(picked), 0);

        const auto names = RomProbe::names(rom);
        ASSERT_TRUE(names.names.has_value()) << names.problem;
        TradeNames::Names expectedNames = MessageArchiveFixture::shippedNames();
        expectedNames[0] = "Kazzie";
        EXPECT_EQ(*names.names, expectedNames);
        // Outside the record and the names' span the file must still match the original image byte
        // for byte.
        EXPECT_EQ(
            image.firstDifference(rom, { FileSpan { record, TradeRecord::kSize }, namesSpan() }),
            std::nullopt);
    }

    // The same kind of typing as in the OK test, ended with Rejected: neither the field nor the
    // name may reach the editor, and the file stays as built.
    TEST_F(DetailsEditTest, CancelKeepsNoEdit)
    {
        const CartridgeImage image = make(MessageArchiveFixture::Names::WithSpareRoom);
        const bool kept = edit([](DetailsDialog& dialog) {
            typeInto(child<QSpinBox>(dialog, "cool"), QStringLiteral("99"));
            typeInto(child<QLineEdit>(dialog, "trainerName"), QStringLiteral("Ann"));
            return static_cast<int>(QDialog::Rejected);
        });
        EXPECT_FALSE(kept);
        EXPECT_TRUE(editor.editedFields().empty());
        EXPECT_EQ(editor.trainerName(), "Hilary");
        EXPECT_FALSE(editor.hasUnsavedEdits());
        EXPECT_TRUE(view.messages().empty());
        EXPECT_EQ(image.firstDifference(rom), std::nullopt);
    }

    // The name check runs when OK is pressed, so a name that is too long must stop the dialog from
    // closing without losing what was typed.
    TEST_F(DetailsEditTest, OkWithANameThatCannotBeWrittenKeepsTheDialogOpenAndEveryEdit)
    {
        make(MessageArchiveFixture::Names::WithSpareRoom);
        // A first, complete run leaves Smart = 5 in the editor as an unsaved edit for the second
        // run to build on.
        ASSERT_TRUE(edit([](DetailsDialog& dialog) {
            typeInto(child<QSpinBox>(dialog, "smart"), QStringLiteral("5"));
            return static_cast<int>(QDialog::Accepted);
        }));

        const bool kept = edit([](DetailsDialog& dialog) {
            // The earlier edit is what the dialog starts from.
            EXPECT_EQ(child<QSpinBox>(dialog, "smart")->value(), 5);
            typeInto(child<QSpinBox>(dialog, "cute"), QStringLiteral("6"));
            typeInto(child<QLineEdit>(dialog, "nickname"), QStringLiteral("Kazzamatazz"));
            QPushButton* ok
                = child<QDialogButtonBox>(dialog, "buttons")->button(QDialogButtonBox::Ok);
            // Clicks the real button, so the dialog's own check runs; returning Accepted from the
            // callback would not press it.
            ok->click();
            // Still open: it says which name and why, and every edit is there.
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            // Kazzamatazz has 11 characters against a limit of 10. The note must be the very text
            // that the naming rules give for entry 0.
            EXPECT_EQ(text(dialog, "namesNote"),
                TradeNames(*GameTable::find("ADAE")).check(0, "Kazzamatazz"));
            EXPECT_EQ(child<QSpinBox>(dialog, "cute")->value(), 6);
            EXPECT_EQ(child<QLineEdit>(dialog, "nickname")->text(), QStringLiteral("Kazzamatazz"));
            // Only the name the user changed is flagged.
            EXPECT_EQ(text(dialog, "trainerNameLeft"), "1 left");
            typeInto(child<QLineEdit>(dialog, "nickname"), QStringLiteral("Kazzam"));
            ok->click();
            // The dialog's own result, so the run counts as accepted only if the second click
            // really passed the check.
            return dialog.result();
        });
        EXPECT_TRUE(kept);
        EXPECT_TRUE(view.messages().empty());
        // Smart comes from the first run and Cute from the second: accepting a dialog adds to the
        // earlier edits and does not replace them.
        EXPECT_EQ(editor.editedFields(),
            (std::set<RecordField> { RecordField::Smart, RecordField::Cute }));
        EXPECT_EQ(editor.editedRecord().value(RecordField::Smart), 5u);
        EXPECT_EQ(editor.editedRecord().value(RecordField::Cute), 6u);
        EXPECT_EQ(editor.nickname(), "Kazzam");
    }

    // The record and the names live in different parts of the ROM, so damage to one must leave the
    // other open to editing and saving.
    TEST_F(DetailsEditTest, ADamagedMessageFileLeavesTheNamesOutAndTheRecordEditable)
    {
        const CartridgeImage image = make(MessageArchiveFixture::Names::LengthPastSpan);
        const std::string problem = RomProbe::names(rom).problem;
        // An empty reason would let the comparison with the note succeed although the dialog said
        // nothing.
        ASSERT_FALSE(problem.empty());
        const bool kept = edit([&](DetailsDialog& dialog) {
            EXPECT_EQ(text(dialog, "namesNote"), problem);
            EXPECT_FALSE(child<QLineEdit>(dialog, "nickname")->isEnabled());
            typeInto(child<QSpinBox>(dialog, "beauty"), QStringLiteral("77"));
            return static_cast<int>(QDialog::Accepted);
        });
        ASSERT_TRUE(kept);
        // Said in the dialog only: no box.
        EXPECT_TRUE(view.messages().empty());
        ASSERT_TRUE(editor.saveRom());
        const std::int64_t record = editor.location().recordOffset(1);
        const auto beauty = RomFixture::readBytes(rom,
            record + static_cast<std::int64_t>(TradeRecord::info(RecordField::Beauty).offset), 4);
        // Contest values are stored as 32-bit little-endian numbers, so 77 is its low byte
        // followed by three zeros.
        EXPECT_EQ(beauty, (std::vector<std::uint8_t> { 77, 0, 0, 0 }));
        // Only the record may differ. The damaged message file must come through the save
        // unchanged, not rewritten or repaired.
        EXPECT_EQ(
            image.firstDifference(rom, { FileSpan { record, TradeRecord::kSize } }), std::nullopt);
    }

} // namespace

} // namespace quendle
