// ours
#include "WindowTest.h"

// Qt
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QWindow>

// std
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace quendle {

namespace {

    // What the user does in turn before the title is read: open a file of
    // the test's folder (with its game code), cancel the open dialog, or
    // make the ROM opened last refuse itself and open it again.
    struct Step {
        enum Kind { Open, Cancel, ReopenRefused } kind;
        // Stays null for Cancel and ReopenRefused, which do not read it.
        const char* file = nullptr;
        const char* gameCode = "ADAE";
    };

    // The name becomes the end of the test's name, so it holds letters alone. The title is UTF-8
    // and is what must be shown after the last step.
    struct TitleCase {
        const char* name;
        std::vector<Step> steps;
        const char* title;
    };
    void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

    class WindowTitleTest : public WindowTest, public ::testing::WithParamInterface<TitleCase> {
    protected:
        // The caption as the window system shows it.
        QString shownTitle() const { return form->windowHandle()->title(); }
    };

    TEST_P(WindowTitleTest, NamesTheRomInUse)
    {
        QString last;
        for (const Step& step : GetParam().steps) {
            switch (step.kind) {
            case Step::Open:
                // For "roms/Pearl (U).nds" this creates "roms"; for "a.nds" the path is ".", which
                // is already there.
                ASSERT_TRUE(
                    QDir(dir.path()).mkpath(QFileInfo(QString::fromUtf8(step.file)).path()));
                last = makeRom(QString::fromUtf8(step.file), step.gameCode);
                openRom(last);
                break;
            case Step::Cancel:
                chooser.cancel();
                action("mnuOpen")->trigger();
                break;
            case Step::ReopenRefused:
                // Overwrites the open ROM in place with a game code the window refuses. The
                // comparison makes sure it is the same file: fileName() drops folders, so this
                // step suits ROMs that lie directly in the test's folder.
                ASSERT_EQ(makeRom(QFileInfo(last).fileName(), "ADAX"), last);
                openRom(last);
                break;
            }
        }
        EXPECT_EQ(shownTitle(), QString::fromUtf8(GetParam().title));
    }

    // Two refusals differ: a refused other ROM leaves the title alone, while refusing the ROM in
    // use takes its name away. Qt reads [*] in a window title as the place for the modified mark,
    // so a file name that contains it must still come out literally.
    INSTANTIATE_TEST_SUITE_P(Opens, WindowTitleTest,
        ::testing::Values(TitleCase { "NoneOpen", {}, "Pokémon Quendle" },
            TitleCase { "Open", { { Step::Open, "a.nds" } }, "a.nds — Pokémon Quendle" },
            TitleCase { "OnlyTheFileNameOfAPathInAFolder", { { Step::Open, "roms/Pearl (U).nds" } },
                "Pearl (U).nds — Pokémon Quendle" },
            TitleCase { "AnotherRom", { { Step::Open, "a.nds" }, { Step::Open, "b.nds", "APAE" } },
                "b.nds — Pokémon Quendle" },
            TitleCase { "ARefusedOpenKeepsTheRomInUse",
                { { Step::Open, "a.nds" }, { Step::Open, "other.nds", "ADAX" } },
                "a.nds — Pokémon Quendle" },
            TitleCase {
                "ARefusedFirstOpen", { { Step::Open, "other.nds", "ADAX" } }, "Pokémon Quendle" },
            TitleCase { "ACancelledOpenKeepsTheRomInUse",
                { { Step::Open, "a.nds" }, { Step::Cancel } }, "a.nds — Pokémon Quendle" },
            TitleCase { "TheRomInUseRefusedOnReopening",
                { { Step::Open, "a.nds" }, { Step::ReopenRefused } }, "Pokémon Quendle" },
            TitleCase { "APlaceholderInTheName", { { Step::Open, "x[*]y.nds" } },
                "x[*]y.nds — Pokémon Quendle" }),
        [](const auto& info) { return std::string(info.param.name); });

    // Puts both uses of [*] in one title: the one in the file name has to stay as text while the
    // real mark appears after the name.
    TEST_F(WindowTest, TheTitleMarksUnsavedEditsAfterTheFileName)
    {
        openRom(makeRom(QStringLiteral("x[*].nds")));
        child<QRadioButton>("Option1")->click();
        const QString clean = QStringLiteral("x[*].nds — Pokémon Quendle");
        EXPECT_EQ(form->windowHandle()->title(), clean);

        // Any index other than the trade's own species would do; the change is what sets the mark,
        // and saving removes it.
        child<QComboBox>("Combo1")->setCurrentIndex(7);
        EXPECT_EQ(form->windowHandle()->title(), QStringLiteral("x[*].nds* — Pokémon Quendle"));
        action("mnuSave")->trigger();
        EXPECT_EQ(form->windowHandle()->title(), clean);
    }

} // namespace

} // namespace quendle
