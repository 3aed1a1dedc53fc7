// ours
#include "ArtResources.h"
#include "CommandLine.h"
#include "TradeTable.h"
#include "WindowTest.h"

// Qt
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

// std
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <pwd.h>
#include <unistd.h>

namespace quendle {

namespace {

    // Opens ROMs in the window by way of the dialog, the command line and a drop, and checks that
    // the right file is used. Two traces decide: the header label, which names the game in use,
    // and a field read back from disk, which shows where a save went. ROMs with different game
    // codes, or an untouched second file, make a wrong choice visible. Further tests cover
    // argument parsing, accessible names, scaled artwork and the home folder the tests run in.
    std::string str(const QString& text) { return text.toStdString(); }

    class DesktopTest : public WindowTest {
    protected:
        QString header() const { return child<QLabel>("header")->text(); }

        // Trade 1 shown, its requested species changed and saved.
        void editAndSave(int species)
        {
            // The trade is chosen first, as the list edits the trade on show, and the save comes
            // last. The row number equals the stored species number: row 7 is read back as 7.
            child<QRadioButton>("Option1")->click();
            child<QComboBox>("Combo1")->setCurrentIndex(species);
            action("mnuSave")->trigger();
        }
        // Reads the file and not the window, so a save that went nowhere or into another file
        // shows up. A ROM left unedited gives 66 here.
        static std::uint16_t stored(const QString& rom)
        {
            return RomFixture::readField(rom.toStdString(), 1, TradeField::RequestedSpecies);
        }
    };

    TEST_F(DesktopTest, ALongPathChosenInTheDialogIsOpenedAndSavedInto)
    {
        const QString old = makeRom(QStringLiteral("old.nds"));
        openRom(old);
        // Sized so that the whole path has 263 characters. With a temporary path of 20 this gives
        // 263 - 20 - 1 - 1 - 7 = 234 letters, the 1s being slashes and the 7 "new.nds".
        const qsizetype folderLength = 263 - dir.path().size() - 1 - 1 - 7;
        const QString folder = QDir(dir.path()).filePath(QString(folderLength, u'f'));
        ASSERT_TRUE(QDir().mkpath(folder));
        // makeRom() takes a path relative to "dir", so that prefix and its slash are cut off
        // first: "/tmp/x/fff" becomes "fff".
        const QString rom = makeRom(
            QDir(folder.mid(dir.path().size() + 1)).filePath(QStringLiteral("new.nds")), "APAE");
        ASSERT_EQ(rom.size(), 263);

        // The old ROM is still open at this point. If the long path were not taken, the header
        // would stay on Diamond and the save would land in the old file, so both are checked
        // below.
        openRom(rom);
        editAndSave(7);

        EXPECT_EQ(header(), QStringLiteral("Pokémon Pearl"));
        EXPECT_EQ(stored(rom), 7);
        EXPECT_EQ(stored(old), 66);
    }

    TEST_F(DesktopTest, ANameEndingInABlankOpensThatFileNotItsTrimmedSibling)
    {
        const QString trimmed = makeRom(QStringLiteral("rom.nds"));
        // The other game code lets the header tell the files apart: Pearl for the name with the
        // blank, Diamond for the trimmed one.
        const QString blank = makeRom(QStringLiteral("rom.nds "), "APAE");

        openRom(blank);
        editAndSave(7);

        EXPECT_EQ(header(), QStringLiteral("Pokémon Pearl"));
        EXPECT_EQ(stored(blank), 7);
        EXPECT_EQ(stored(trimmed), 66);
    }

    TEST_F(DesktopTest, ANameEndingInABlankOpensWithoutASibling)
    {
        openRom(makeRom(QStringLiteral("only.nds ")));

        EXPECT_EQ(header(), QStringLiteral("Pokémon Diamond"));
        EXPECT_TRUE(presenter.boxes.empty());
    }

    struct ArgumentsCase {
        const char* name;
        QStringList arguments;
        // Empty when the program is to carry on; 0 after printing help or version, 2 for arguments
        // it cannot use.
        std::optional<int> exitStatus;
        const char* outputStarts; // null: no output
        const char* outputHas; // null: nothing more asked of it
        const char* romPath; // relative to the working folder
    };
    void PrintTo(const ArgumentsCase& c, std::ostream* os) { *os << c.name; }

    class Arguments : public ::testing::TestWithParam<ArgumentsCase> { };

    TEST_P(Arguments, GiveTheRomOrWhatToPrint)
    {
        const ArgumentsCase& c = GetParam();
        // The first entry is the program's own name, as in argv, so the cases list just what
        // follows it.
        const CommandLine line(QStringList { QStringLiteral("quendle") } + c.arguments);

        EXPECT_EQ(line.exitStatus(), c.exitStatus);
        if (c.outputStarts)
            EXPECT_TRUE(line.output().startsWith(QString::fromUtf8(c.outputStarts)))
                << str(line.output());
        else
            EXPECT_EQ(line.output(), QString());
        if (c.outputHas) {
            EXPECT_TRUE(line.output().contains(QString::fromUtf8(c.outputHas)))
                << str(line.output());
        }
        EXPECT_EQ(line.romPath(),
            c.romPath ? QDir::current().absoluteFilePath(QString::fromUtf8(c.romPath)) : QString());
    }

    // In "ToolkitOptionsPass" the option -style takes "fusion" as its value, so rom.nds is the one
    // FILE left. Without a value, as in "MissingValue", the same option ends with status 2. Output
    // is compared by its start, so "quendle 1." fits whatever minor version follows.
    INSTANTIATE_TEST_SUITE_P(Lines, Arguments,
        ::testing::Values(ArgumentsCase { "Nothing", {}, std::nullopt, nullptr, nullptr, nullptr },
            ArgumentsCase { "File", { QStringLiteral("t/rom.nds") }, std::nullopt, nullptr, nullptr,
                "t/rom.nds" },
            ArgumentsCase { "FileEndingInABlank", { QStringLiteral("rom.nds ") }, std::nullopt,
                nullptr, nullptr, "rom.nds " },
            ArgumentsCase { "Help", { QStringLiteral("--help") }, 0, "Usage: ", "[FILE]", nullptr },
            ArgumentsCase {
                "ShortHelp", { QStringLiteral("-h") }, 0, "Usage: ", "[FILE]", nullptr },
            ArgumentsCase {
                "HelpAll", { QStringLiteral("--help-all") }, 0, "Usage: ", "[FILE]", nullptr },
            ArgumentsCase {
                "Version", { QStringLiteral("--version") }, 0, "quendle 1.", nullptr, nullptr },
            ArgumentsCase {
                "ShortVersion", { QStringLiteral("-v") }, 0, "quendle 1.", nullptr, nullptr },
            ArgumentsCase {
                "CapitalVersion", { QStringLiteral("-V") }, 0, "quendle 1.", nullptr, nullptr },
            ArgumentsCase { "UnknownOption", { QStringLiteral("--frobnicate") }, 2,
                "quendle: Unknown option 'frobnicate'", "[FILE]", nullptr },
            ArgumentsCase {
                "MissingValue", { QStringLiteral("-style") }, 2, "quendle: ", "[FILE]", nullptr },
            ArgumentsCase { "TwoFiles", { QStringLiteral("a.nds"), QStringLiteral("b.nds") }, 2,
                "quendle: Only one FILE", "[FILE]", nullptr },
            ArgumentsCase { "ToolkitOptionsPass",
                { QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("rom.nds") },
                std::nullopt, nullptr, nullptr, "rom.nds" }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST_F(DesktopTest, TheCommandLinesFileOpensAsFromTheMenu)
    {
        const QString rom = makeRom(QStringLiteral("game.nds"), "APAE");
        const QString before = QDir::currentPath();
        // The name is relative, so the working folder is moved to the ROM while the line is parsed
        // and put back before the file is opened. Opening then works only if romPath() is already
        // absolute.
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        const CommandLine line({ QStringLiteral("quendle"), QStringLiteral("game.nds") });
        QDir::setCurrent(before);

        form->openRomFile(line.romPath());
        editAndSave(9);

        EXPECT_EQ(header(), QStringLiteral("Pokémon Pearl"));
        EXPECT_EQ(stored(rom), 9);
        EXPECT_TRUE(chooser.requests.empty());
    }

    TEST_F(DesktopTest, TheCommandLinesRefusedFileIsToldAsFromTheMenu)
    {
        form->openRomFile(makeRom(QStringLiteral("other.nds"), "ADAX"));

        ASSERT_EQ(presenter.boxes.size(), 1u);
        EXPECT_EQ(presenter.boxes[0].text, QStringLiteral("Unsupported ROM"));
        EXPECT_EQ(header(), QString());
    }

    // A drag from a file manager, carrying `files`, entered and dropped on `target`.
    bool dragAndDrop(QWidget* target, const QStringList& files)
    {
        // Both events keep a pointer to this object, so it has to outlive them.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : files)
            urls << QUrl::fromLocalFile(file);
        data.setUrls(urls);
        // The paths travel as text as well, which a line edit would take by itself; this lets the
        // ID box test notice a path inserted as text.
        data.setText(files.join(u'\n'));
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(
            at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        // A target that refuses the enter event gets no drop, as in a real drag.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        // Delivers events queued during the drop, so work put off that way is done before the
        // caller looks.
        QCoreApplication::sendPostedEvents();
        return drop.isAccepted();
    }

    TEST_F(DesktopTest, ARomDroppedOnTheWindowOrTheIdBoxOpens)
    {
        openRom(makeRom(QStringLiteral("first.nds")));
        child<QRadioButton>("Option1")->click();
        const QString rom = makeRom(QStringLiteral("dropped.nds"), "APAE");

        EXPECT_TRUE(dragAndDrop(child("id"), { rom }));
        EXPECT_EQ(header(), QStringLiteral("Pokémon Pearl"));
        // A number here, and not a path, shows that the box did not take the dropped text for
        // itself.
        EXPECT_EQ(child<QLineEdit>("id")->text(), QStringLiteral("25643"));

        // The suffix is in capitals, so the match must ignore case.
        EXPECT_TRUE(dragAndDrop(form.get(), { makeRom(QStringLiteral("back.NDS")) }));
        EXPECT_EQ(header(), QStringLiteral("Pokémon Diamond"));
    }

    TEST_F(DesktopTest, OtherDropsAreRefused)
    {
        const QString rom = makeRom(QStringLiteral("a.nds"));
        // Made like the ROMs, so the refusal rests on the file's name and not on its content.
        const QString notes = makeRom(QStringLiteral("notes.txt"));

        EXPECT_FALSE(dragAndDrop(form.get(), { notes }));
        EXPECT_FALSE(dragAndDrop(form.get(), { rom, makeRom(QStringLiteral("b.nds")) }));
        EXPECT_EQ(header(), QString());
        EXPECT_TRUE(presenter.boxes.empty());
    }

    QAccessibleInterface* accessible(QWidget* widget)
    {
        return QAccessible::queryAccessibleInterface(widget);
    }

    TEST_F(DesktopTest, ListsAndIdBoxAreLabelledByTheLabelBesideThem)
    {
        openRom(makeRom(QStringLiteral("a.nds")));
        child<QRadioButton>("Option2")->click();
        const std::pair<const char*, const char*> pairs[] = { { "Combo1", "Label2" },
            { "Combo2", "Label3" }, { "Combo3", "Label4" }, { "id", "Label5" } };
        for (const auto& [control, label] : pairs) {
            QAccessibleInterface* iface = accessible(child(control));
            ASSERT_NE(iface, nullptr) << control;
            // Qt adds the frame as a further label of everything in it.
            const auto labels = iface->relations(QAccessible::Label);
            // Each relation pairs an interface with its kind, so the label is found by its
            // underlying object and not by position.
            const auto byLabel = std::find_if(labels.begin(), labels.end(),
                [&](const auto& relation) { return relation.first->object() == child(label); });
            ASSERT_NE(byLabel, labels.end()) << control << " is not labelled by " << label;
            EXPECT_EQ(byLabel->first->text(QAccessible::Name), child<QLabel>(label)->text());
        }
        // A list keeps its row as its own name; the ID box takes its label's.
        EXPECT_EQ(accessible(child("Combo1"))->text(QAccessible::Name), QStringLiteral("Buizel "));
        EXPECT_EQ(accessible(child("id"))->text(QAccessible::Name), QStringLiteral("ID No."));
        EXPECT_FALSE(accessible(child("Image1"))->text(QAccessible::Name).isEmpty());
    }

    TEST(ArtTest, BannerAndIconAreDrawnAtTwiceThePixels)
    {
        const QPixmap banner = ArtResources::banner(2.0);
        // At scale 2 the pixmap has 385 x 2 = 770 by 97 x 2 = 194 pixels but still measures 385 by
        // 97 in layout units, so it gets sharper and not larger.
        EXPECT_EQ(banner.size(), QSize(770, 194));
        EXPECT_EQ(banner.deviceIndependentSize(), QSizeF(385, 97));
        EXPECT_FALSE(banner.hasAlphaChannel());
        const QPixmap icon = ArtResources::iconPicture(2.0);
        EXPECT_EQ(icon.size(), QSize(64, 64));
        EXPECT_EQ(icon.deviceIndependentSize(), QSizeF(32, 32));
        EXPECT_EQ(ArtResources::banner(1.0).size(), QSize(385, 97));
        EXPECT_EQ(ArtResources::iconPicture(1.0).size(), QSize(32, 32));
        const QList<QSize> sizes = ArtResources::programIcon().availableSizes();
        for (int size : { 32, 48, 64, 128, 256 })
            EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    }

    TEST(TestHome, IsATemporaryFolderOfTheTestsOwn)
    {
        const QString home = qEnvironmentVariable("HOME");
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        ASSERT_FALSE(home.isEmpty());
        // The account database gives the user's real home whatever HOME says.
        const passwd* user = getpwuid(getuid());
        ASSERT_NE(user, nullptr);
        // canonicalPath() resolves symbolic links, so two spellings of one folder do not pass as
        // different.
        EXPECT_NE(
            QDir(home).canonicalPath(), QDir(QString::fromLocal8Bit(user->pw_dir)).canonicalPath());
        EXPECT_TRUE(QDir(home).exists());
        // The slash keeps neighbours out: with home "/tmp/a", the folder "/tmp/ab" must not match.
        EXPECT_TRUE(config.startsWith(home + u'/')) << str(config);
    }

} // namespace

} // namespace quendle
