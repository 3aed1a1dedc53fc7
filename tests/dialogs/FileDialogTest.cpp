// ours
#include "FileDialog.h"
#include "FakeChooser.h"
#include "QStringPrinter.h"

// Qt
#include <QCoreApplication>
#include <QWidget>

// std
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string_view>
#include <tuple>

namespace quendle {

// Checks what FileDialog asks of its chooser and what it hands back to the caller. Tests queue
// replies in a FakeChooser, call showOpen, showSave or showSaveNew, and then compare the recorded
// requests, the returned path and filterIndex(). Replies are used up in call order and a dialog
// without one counts as cancelled, so the then() chain has to follow the order of the dialogs. One
// FileDialog carries the last path chosen for opening and the last confirmed filter index from
// call to call, which is why many tests show several dialogs in a row. The PrintTo overloads only
// shape failure messages.
void PrintTo(FileDialogKind kind, std::ostream* os)
{
    *os << (kind == FileDialogKind::Open ? "Open" : "Save");
}

namespace {

    using namespace std::string_view_literals;

    // Text with embedded NULs, which QStringLiteral and QStringView cut short.
    QString text(std::u16string_view chars)
    {
        // The explicit length keeps embedded NULs: without it fromUtf16 stops at the first one,
        // and u"\0"sv would become an empty string instead of one character.
        return QString::fromUtf16(chars.data(), static_cast<qsizetype>(chars.size()));
    }

    // nuls(1) has length 1, so it does not compare equal to QString().
    QString nuls(qsizetype count) { return QString(count, QChar(u'\0')); }

    // Also forms the end of parameterised test names, so the result must stay letters, digits or
    // underscores, and differ per kind.
    const char* kindName(FileDialogKind kind)
    {
        return kind == FileDialogKind::Open ? "Open" : "Save";
    }

    // Either dialog with the given filter and nothing else of note.
    QString show(FileDialog& dialog, FileDialogKind kind, const QString& filter)
    {
        // showSave takes a file name ahead of the folder, hence its one extra empty argument.
        return kind == FileDialogKind::Open
            ? dialog.showOpen(nullptr, QStringLiteral("Pick"), QString(), filter)
            : dialog.showSave(nullptr, QStringLiteral("Pick"), QString(), QString(), filter);
    }

    const QString kRom = QStringLiteral("/roms/diamond.nds");
    // Two label and pattern pairs, closed by a pipe. Filter indices count pairs from 1, so 2 means
    // "All Files" here.
    const QString kNdsFilter = QStringLiteral("NDS ROMs (*.nds)|*.nds|All Files (*.*)|*.*|");

    // GoogleTest builds a new fixture for each test, so no queued reply, remembered path or filter
    // index leaks from one test into the next.
    class FileDialogTest : public ::testing::Test {
    protected:
        // Must stay declared before dialog, which is built with its address and goes on calling
        // it; members are destroyed in reverse order, so the chooser also outlives it.
        FakeChooser chooser;
        FileDialog dialog { &chooser };
        // A QWidget needs a QApplication to exist before the fixture is constructed.
        QWidget owner;
    };

    TEST_F(FileDialogTest, OpenAsksForAnExistingFileWithTheCallersCaptionAndFlags)
    {
        // No reply is queued, so this dialog is cancelled; its request is recorded all the same.
        dialog.showOpen(&owner, QStringLiteral("Open Pokémon Diamond or Pearl ROM..."));

        // ASSERT rather than EXPECT, since indexing an empty vector on the next line would be
        // undefined behaviour.
        ASSERT_EQ(chooser.calls.size(), 1u);
        const FileRequest& r = chooser.calls[0];
        EXPECT_EQ(r.kind, FileDialogKind::Open);
        EXPECT_EQ(r.owner, &owner);
        // With no filter argument, showOpen offers this pair. The expected text is 20 characters
        // long, counting both NULs.
        EXPECT_EQ(r.filter, text(u"All Files (*.*)\0*.*\0"sv));
        EXPECT_EQ(r.title, QStringLiteral("Open Pokémon Diamond or Pearl ROM..."));
        EXPECT_EQ(r.flags, kFileMustExist | kPathMustExist | kHideReadOnly);
        // 0 stands for no pair confirmed so far.
        EXPECT_EQ(r.filterIndex, 0);
        EXPECT_EQ(r.fileName, QString());
        EXPECT_EQ(r.defaultSuffix, QString());
    }

    TEST_F(FileDialogTest, SaveAsksWithTheNameAndTheDefaultSuffix)
    {
        dialog.showSave(&owner, QStringLiteral("Save"), QStringLiteral("trades"));

        ASSERT_EQ(chooser.calls.size(), 1u);
        const FileRequest& r = chooser.calls[0];
        EXPECT_EQ(r.kind, FileDialogKind::Save);
        EXPECT_EQ(r.owner, &owner);
        // With no filter argument, showSave hands over a lone terminator, not the "All Files" pair
        // that showOpen uses.
        EXPECT_EQ(r.filter, nuls(1));
        EXPECT_EQ(r.fileName, QStringLiteral("trades"));
        // initialDir is optional, so this passes only if it holds an empty string; std::nullopt
        // would fail.
        EXPECT_EQ(r.initialDir, QString());
        EXPECT_EQ(r.title, QStringLiteral("Save"));
        EXPECT_EQ(r.flags, kFileMustExist | kPathMustExist | kOverwritePrompt);
        EXPECT_EQ(r.defaultSuffix, QStringLiteral("gpl"));
    }

    // Save As: a new file, so no "must exist"; a question before a file is
    // replaced, and ".nds" for a name typed without a suffix. The open
    // dialog of the same instance goes on as before.
    TEST_F(FileDialogTest, SaveNewAsksForAnyNameWithItsSuffixAndLeavesOpenAsItWas)
    {
        // Two replies for three dialogs: the last showOpen is cancelled, but its request is what
        // the end of the test inspects.
        chooser.then(FakeChooser::confirm(kRom))
            .then(FakeChooser::confirm(QStringLiteral("/out/new.nds")));
        dialog.showOpen(nullptr, QStringLiteral("Open"));
        // Longer than showSave takes: nothing limits it here.
        const QString name(200, u'n');

        EXPECT_EQ(dialog.showSaveNew(&owner, QStringLiteral("Save ROM As..."), name,
                      QStringLiteral("/roms"), kNdsFilter, QStringLiteral("nds")),
            QStringLiteral("/out/new.nds"));
        dialog.showOpen(nullptr, QStringLiteral("Open"));

        ASSERT_EQ(chooser.calls.size(), 3u);
        // Taken after the last dialog, because a further recorded call could reallocate the vector
        // and leave the reference dangling.
        const FileRequest& r = chooser.calls[1];
        EXPECT_EQ(r.kind, FileDialogKind::Save);
        EXPECT_EQ(r.owner, &owner);
        EXPECT_EQ(r.title, QStringLiteral("Save ROM As..."));
        EXPECT_EQ(r.fileName, name);
        EXPECT_EQ(r.initialDir, QStringLiteral("/roms"));
        EXPECT_EQ(r.filter, text(u"NDS ROMs (*.nds)\0*.nds\0All Files (*.*)\0*.*\0"sv));
        EXPECT_EQ(r.flags, kPathMustExist | kOverwritePrompt);
        EXPECT_EQ(r.defaultSuffix, QStringLiteral("nds"));
        // Carried over from the first showOpen, which was confirmed with confirm()'s default index
        // of 1.
        EXPECT_EQ(r.filterIndex, 1);
        const FileRequest& reopened = chooser.calls[2];
        EXPECT_EQ(reopened.kind, FileDialogKind::Open);
        // Still the path from the first open dialog: "/out/new.nds" from showSaveNew did not
        // replace it.
        EXPECT_EQ(reopened.initialDir, kRom);
        EXPECT_EQ(reopened.flags, kFileMustExist | kPathMustExist | kHideReadOnly);
        EXPECT_EQ(reopened.defaultSuffix, QString());
    }

    struct FilterCase {
        const char* name;
        const char* filter;
        // A view with its own length, as a plain char16_t pointer would lose everything after the
        // first NUL.
        std::u16string_view converted;
    };
    // Has to share FilterCase's namespace, since GoogleTest finds it by argument-dependent lookup.
    void PrintTo(const FilterCase& c, std::ostream* os) { *os << '"' << c.filter << '"'; }

    class FilterConversion
        : public ::testing::TestWithParam<std::tuple<FilterCase, FileDialogKind>> { };

    TEST_P(FilterConversion, PipesBecomeNulsAndTheListEndsInOne)
    {
        const auto& [filterCase, kind] = GetParam();
        FakeChooser chooser;
        FileDialog dialog(&chooser);

        show(dialog, kind, QString::fromUtf8(filterCase.filter));

        ASSERT_EQ(chooser.calls.size(), 1u);
        EXPECT_EQ(chooser.calls[0].filter, text(filterCase.converted));
    }

    // Four filters times two kinds give eight tests. A closing NUL is added only where the text
    // does not already end in a pipe: "Nds" and "Empty" gain one, while "|*.x||" stays six
    // characters long, with its three pipes turned into three NULs.
    INSTANTIATE_TEST_SUITE_P(Filters, FilterConversion,
        ::testing::Combine(::testing::Values(FilterCase { "Nds", "NDS ROMs (*.nds)|*.nds",
                                                 u"NDS ROMs (*.nds)\0*.nds\0"sv },
                               FilterCase { "DefaultEndsInPipe", "All Files (*.*)|*.*|",
                                   u"All Files (*.*)\0*.*\0"sv },
                               FilterCase { "Empty", "", u"\0"sv },
                               FilterCase { "LeadingAndDoublePipes", "|*.x||", u"\0*.x\0\0"sv }),
            ::testing::Values(FileDialogKind::Open, FileDialogKind::Save)),
        [](const auto& info) {
            // Gives names such as "NdsOpen"; GoogleTest requires them to be unique within the
            // suite.
            return std::string(std::get<0>(info.param).name) + kindName(std::get<1>(info.param));
        });

    TEST_F(FileDialogTest, CancelReturnsEmptyAndKeepsPathAndFilterIndex)
    {
        // Four replies for five dialogs. The index goes 0 after the first cancel, 2 after the
        // confirm, and stays 2 through the cancelled open and save.
        chooser.then(FakeChooser::cancel())
            .then(FakeChooser::confirm(kRom, 2))
            .then(FakeChooser::cancel())
            .then(FakeChooser::cancel());

        EXPECT_EQ(dialog.showOpen(nullptr, QStringLiteral("Open")), QString());
        EXPECT_EQ(dialog.filterIndex(), 0);
        EXPECT_EQ(dialog.showOpen(nullptr, QStringLiteral("Open")), kRom);
        EXPECT_EQ(dialog.showOpen(nullptr, QStringLiteral("Open")), QString());
        EXPECT_EQ(dialog.showSave(nullptr, QStringLiteral("Save")), QString());
        EXPECT_EQ(dialog.filterIndex(), 2);

        dialog.showOpen(nullptr, QStringLiteral("Open"));
        ASSERT_EQ(chooser.calls.size(), 5u);
        // Two cancelled dialogs lie between the confirm and this request, yet the path is still
        // remembered.
        EXPECT_EQ(chooser.calls[4].initialDir, kRom);
        EXPECT_EQ(chooser.calls[4].filterIndex, 2);
    }

    class EitherDialog : public ::testing::TestWithParam<FileDialogKind> { };

    TEST_P(EitherDialog, ConfirmingReportsTheFilterPairInUse)
    {
        FakeChooser chooser;
        chooser.then(FakeChooser::confirm(kRom, 2));
        FileDialog dialog(&chooser);

        EXPECT_EQ(show(dialog, GetParam(), kNdsFilter), kRom);
        EXPECT_EQ(dialog.filterIndex(), 2);
    }

    INSTANTIATE_TEST_SUITE_P(Kinds, EitherDialog,
        ::testing::Values(FileDialogKind::Open, FileDialogKind::Save),
        [](const auto& info) { return std::string(kindName(info.param)); });

    TEST_F(FileDialogTest, OpenStartsFromTheLastPathItReturned)
    {
        // Only the first dialog is confirmed; the two after it are cancelled and serve to show
        // which folder they start from.
        chooser.then(FakeChooser::confirm(kRom));

        dialog.showOpen(nullptr, QStringLiteral("Open"));
        dialog.showOpen(nullptr, QStringLiteral("Open"));
        dialog.showOpen(nullptr, QStringLiteral("Open"), QStringLiteral("/elsewhere"));

        ASSERT_EQ(chooser.calls.size(), 3u);
        // No folder at all, not an empty one, while nothing has been chosen.
        EXPECT_EQ(chooser.calls[0].initialDir, std::nullopt);
        // The full file path, not its folder.
        EXPECT_EQ(chooser.calls[1].initialDir, kRom);
        // A folder passed by the caller wins over the remembered path.
        EXPECT_EQ(chooser.calls[2].initialDir, QStringLiteral("/elsewhere"));
    }

    struct ChosenCase {
        const char* name;
        QString path;
    };
    // Prints the case name, as the path itself can run to thousands of characters.
    void PrintTo(const ChosenCase& c, std::ostream* os) { *os << c.name; }

    // Names may begin or end in blanks, and paths run to the system's limit:
    // what the user chose is what the caller gets, and what the next open
    // dialog starts from.
    class ChosenPath : public ::testing::TestWithParam<std::tuple<ChosenCase, FileDialogKind>> { };

    TEST_P(ChosenPath, ComesBackExactlyAsChosen)
    {
        const auto& [c, kind] = GetParam();
        FakeChooser chooser;
        chooser.then(FakeChooser::confirm(c.path, 2));
        FileDialog dialog(&chooser);

        // An exact comparison, so trimming a blank or cutting a long path short would fail here.
        EXPECT_EQ(show(dialog, kind, QString()), c.path);
        EXPECT_EQ(dialog.filterIndex(), 2);
        dialog.showOpen(nullptr, QStringLiteral("Open"));
        ASSERT_EQ(chooser.calls.size(), 2u);
        // Only a path chosen in the open dialog is remembered. After a save this instance has
        // none, so the next open request carries std::nullopt.
        EXPECT_EQ(chooser.calls[1].initialDir,
            kind == FileDialogKind::Open ? std::optional<QString>(c.path) : std::nullopt);
    }

    const QString kDeepFolder = QStringLiteral("/roms/") + QString(240, u'd');

    // In the cases filled with 'a' the leading slash counts towards the length: 1 + 254 gives 255,
    // and 1 + 4094 gives 4095.
    INSTANTIATE_TEST_SUITE_P(Paths, ChosenPath,
        ::testing::Combine(
            ::testing::Values(ChosenCase { "TrailingBlank", QStringLiteral("/roms/rom.nds ") },
                ChosenCase { "LeadingBlank", QStringLiteral("/roms/ rom.nds") },
                ChosenCase { "OnlyBlanks", QStringLiteral("/roms/   ") },
                ChosenCase { "Of254", u'/' + QString(253, u'a') },
                ChosenCase { "Of255", u'/' + QString(254, u'a') },
                ChosenCase { "Of263", kDeepFolder + QStringLiteral("/rom.nds") },
                ChosenCase { "Of4095", u'/' + QString(4094, u'a') }),
            ::testing::Values(FileDialogKind::Open, FileDialogKind::Save)),
        [](const auto& info) {
            return std::string(std::get<0>(info.param).name) + kindName(std::get<1>(info.param));
        });

    TEST_F(FileDialogTest, AnEmptyChoiceIsNoChoice)
    {
        // The second reply confirms an empty path with index 3. It is treated like a cancel, so
        // the index stays 2 and the path stays kRom.
        chooser.then(FakeChooser::confirm(kRom, 2)).then(FakeChooser::confirm(QString(), 3));

        dialog.showOpen(nullptr, QStringLiteral("Open"));
        EXPECT_EQ(dialog.showOpen(nullptr, QStringLiteral("Open")), QString());
        EXPECT_EQ(dialog.filterIndex(), 2);
        dialog.showOpen(nullptr, QStringLiteral("Open"));
        ASSERT_EQ(chooser.calls.size(), 3u);
        EXPECT_EQ(chooser.calls[2].initialDir, kRom);
    }

    TEST_F(FileDialogTest, SaveNeitherUsesNorChangesTheLastPath)
    {
        chooser.then(FakeChooser::confirm(kRom))
            .then(FakeChooser::confirm(QStringLiteral("/out/a.gpl")));

        dialog.showOpen(nullptr, QStringLiteral("Open"));
        EXPECT_EQ(dialog.showSave(nullptr, QStringLiteral("Save")), QStringLiteral("/out/a.gpl"));
        dialog.showOpen(nullptr, QStringLiteral("Open"));

        ASSERT_EQ(chooser.calls.size(), 3u);
        // An empty string although kRom is already remembered: showSave does not fall back on the
        // last opened path.
        EXPECT_EQ(chooser.calls[1].initialDir, QString());
        EXPECT_EQ(chooser.calls[2].initialDir, kRom);
    }

    TEST_F(FileDialogTest, SaveTakesAFileNameOf128Characters)
    {
        // The longest name showSave accepts; one more character makes it throw, as the next test
        // shows.
        const QString name(128, u'n');

        dialog.showSave(nullptr, QStringLiteral("Save"), name);

        ASSERT_EQ(chooser.calls.size(), 1u);
        EXPECT_EQ(chooser.calls[0].fileName, name);
    }

    TEST_F(FileDialogTest, LongerSaveFileNameThrowsBeforeAnyDialog)
    {
        // Sets a path and an index first, so that the checks after the throw can tell kept state
        // from initial state.
        chooser.then(FakeChooser::confirm(kRom, 2));
        dialog.showOpen(nullptr, QStringLiteral("Open"));

        EXPECT_THROW(dialog.showSave(nullptr, QStringLiteral("Save"), QString(129, u'n')),
            std::invalid_argument);

        // Still only the showOpen from above: the exception came before the chooser was asked.
        EXPECT_EQ(chooser.calls.size(), 1u);
        EXPECT_EQ(dialog.filterIndex(), 2);
        dialog.showOpen(nullptr, QStringLiteral("Open"));
        ASSERT_EQ(chooser.calls.size(), 2u);
        EXPECT_EQ(chooser.calls[1].initialDir, kRom);
    }

    TEST_F(FileDialogTest, EachDialogShowsFirstThePairLastConfirmedInEitherKind)
    {
        // The first requested index is 0, then 2 from the open dialog, then 3 from the save
        // dialog. The 3 lies beyond the two pairs of kNdsFilter and comes back unchanged, so the
        // index is not limited to the filter's length.
        chooser.then(FakeChooser::confirm(kRom, 2))
            .then(FakeChooser::confirm(QStringLiteral("/out/a.gpl"), 3));
        const qint32 openFlags = kFileMustExist;
        const qint32 saveFlags = kOverwritePrompt;
        const QString initDir = QStringLiteral("/start");

        dialog.showOpen(nullptr, QStringLiteral("Open"), initDir, kNdsFilter, openFlags);
        dialog.showSave(nullptr, QStringLiteral("Save"), QString(), initDir, kNdsFilter, saveFlags);
        dialog.showOpen(nullptr, QStringLiteral("Open"));

        ASSERT_EQ(chooser.calls.size(), 3u);
        EXPECT_EQ(chooser.calls[0].filterIndex, 0);
        EXPECT_EQ(chooser.calls[1].filterIndex, 2);
        EXPECT_EQ(chooser.calls[1].flags, saveFlags);
        EXPECT_EQ(chooser.calls[1].initialDir, initDir);
        EXPECT_EQ(chooser.calls[2].filterIndex, 3);
        EXPECT_EQ(chooser.calls[2].defaultSuffix, QString());
        EXPECT_EQ(openFlags, kFileMustExist);
        EXPECT_EQ(saveFlags, kOverwritePrompt);
        EXPECT_EQ(initDir, QStringLiteral("/start"));
    }

} // namespace
} // namespace quendle
