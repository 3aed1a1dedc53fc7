// ours
#include "CliTest.h"
#include "RecordingView.h"
#include "TradeEditor.h"

// std
#include <fstream>
#include <iterator>

namespace quendle {

namespace {

    // Makes one edit twice, through TradeEditor and through the program's set command, on two ROMs
    // generated with the same arguments, and then compares the two files byte for byte.
    std::vector<char> contents(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
    }

    class EquivalenceTest : public CliTest { };

    // The same edit through the window's model and through the program must
    // leave the same file: the species, a field of the record and a name.
    TEST_F(EquivalenceTest, TheWindowsModelAndTheProgramWriteTheSameBytes)
    {
        const Rom window = makeRom(TradeRomLayouts::Layout::Moved);
        const Rom program = makeRom(TradeRomLayouts::Layout::Moved);

        RecordingView view;
        TradeEditor editor(view);
        editor.openRom(window.path);
        editor.selectTrade(2);
        ASSERT_TRUE(editor.readNames().names);
        view.userSelectRow(TradeList::OfferedSpecies, 25);
        TradeRecord values = editor.record();
        values.setValue(RecordField::IvAttack, 30);
        values.setValue(RecordField::Language, 5);
        ASSERT_FALSE(
            editor.setRecordEdits(values, { RecordField::IvAttack, RecordField::Language }));
        // The trainer name is handed back as it was, so that only the nickname changes, as in the
        // program's run.
        ASSERT_FALSE(editor.setNameEdits("Pika", editor.trainerName()));
        ASSERT_TRUE(editor.saveRom());

        // The names here stand for the numbers used above: Pikachu is species 25 and German is
        // language 5.
        const auto result = run({ "set", program.path, "2", "--offered", "Pikachu", "--iv-attack",
            "30", "--language", "German", "--nickname", "Pika" });
        ASSERT_EQ(result.exitCode, 0) << result.err;

        // Two files that were both left alone would also be equal, so this proves that the edit
        // was really saved.
        EXPECT_FALSE(unchanged(window));
        EXPECT_EQ(contents(window.path), contents(program.path));
    }

} // namespace

} // namespace quendle
