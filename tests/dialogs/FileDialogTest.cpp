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

void PrintTo(FileDialogKind kind, std::ostream* os)
{
    *os << (kind == FileDialogKind::Open ? "Open" : "Save");
}

namespace {

    using namespace std::string_view_literals;

    // Text with embedded NULs, which QStringLiteral and QStringView cut short.
    QString text(std::u16string_view chars)
    {
        return QString::fromUtf16(chars.data(), static_cast<qsizetype>(chars.size()));
    }

    QString nuls(qsizetype count) { return QString(count, QChar(u'\0')); }
    QString spaces(qsizetype count) { return QString(count, u' '); }

    const char* kindName(FileDialogKind kind)
    {
        return kind == FileDialogKind::Open ? "Open" : "Save";
    }

    // Either dialog with the given filter and nothing else of note.
    QString show(FileDialog& dialog, FileDialogKind kind, const QString& filter)
    {
        return kind == FileDialogKind::Open
            ? dialog.showOpen(nullptr, QStringLiteral("Pick"), QString(), filter)
            : dialog.showSave(nullptr, QStringLiteral("Pick"), QString(), QString(), filter);
    }

    const QString kRom = QStringLiteral("/roms/diamond.nds");
    const QString kNdsFilter = QStringLiteral("NDS ROMs (*.nds)|*.nds|All Files (*.*)|*.*|");

    class FileDialogTest : public ::testing::Test {
    protected:
        FakeChooser chooser;
        FileDialog dialog { &chooser };
        QWidget owner;
    };

    TEST_F(FileDialogTest, OpenFillsTheRecordForTheOpenDialog)
    {
        dialog.showOpen(&owner, QStringLiteral("Open Pokémon Diamond or Pearl ROM..."));

        ASSERT_EQ(chooser.calls.size(), 1u);
        EXPECT_EQ(chooser.calls[0].kind, FileDialogKind::Open);
        const FileDialogRecord& r = chooser.calls[0].record;
        EXPECT_EQ(r.lStructSize, 76);
        EXPECT_EQ(r.hwndOwner, &owner);
        EXPECT_EQ(r.hInstance, QCoreApplication::instance());
        EXPECT_EQ(r.lpstrFilter, text(u"All Files (*.*)\0*.*\0"sv));
        EXPECT_EQ(r.lpstrFile, spaces(254));
        EXPECT_EQ(r.nMaxFile, 255);
        EXPECT_EQ(r.lpstrFileTitle, spaces(254));
        EXPECT_EQ(r.nMaxFileTitle, 255);
        EXPECT_EQ(r.lpstrTitle, QStringLiteral("Open Pokémon Diamond or Pearl ROM..."));
        EXPECT_EQ(r.Flags, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
        EXPECT_EQ(r.nFilterIndex, 0);
        EXPECT_EQ(r.lpstrDefExt, std::nullopt);
        EXPECT_EQ(r.lpstrCustomFilter, std::nullopt);
    }

    TEST_F(FileDialogTest, SaveFillsTheRecordForTheSaveDialog)
    {
        dialog.showSave(&owner, QStringLiteral("Save"), QStringLiteral("trades"));

        ASSERT_EQ(chooser.calls.size(), 1u);
        EXPECT_EQ(chooser.calls[0].kind, FileDialogKind::Save);
        const FileDialogRecord& r = chooser.calls[0].record;
        EXPECT_EQ(r.lStructSize, 76);
        EXPECT_EQ(r.hwndOwner, &owner);
        EXPECT_EQ(r.hInstance, QCoreApplication::instance());
        EXPECT_EQ(r.lpstrFilter, nuls(1));
        EXPECT_EQ(r.lpstrFile, QStringLiteral("trades") + nuls(122));
        EXPECT_EQ(r.nMaxFile, 128);
        EXPECT_EQ(r.lpstrFileTitle, std::nullopt);
        EXPECT_EQ(r.nMaxFileTitle, 0);
        EXPECT_EQ(r.lpstrInitialDir, QString());
        EXPECT_EQ(r.lpstrTitle, QStringLiteral("Save"));
        EXPECT_EQ(r.Flags, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT);
        EXPECT_EQ(r.lpstrDefExt, QStringLiteral(".gpl"));
    }

    struct FilterCase {
        const char* name;
        const char* filter;
        std::u16string_view converted;
    };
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
        EXPECT_EQ(chooser.calls[0].record.lpstrFilter, text(filterCase.converted));
    }

    INSTANTIATE_TEST_SUITE_P(Filters, FilterConversion,
        ::testing::Combine(::testing::Values(FilterCase { "Nds", "NDS ROMs (*.nds)|*.nds",
                                                 u"NDS ROMs (*.nds)\0*.nds\0"sv },
                               FilterCase { "DefaultEndsInPipe", "All Files (*.*)|*.*|",
                                   u"All Files (*.*)\0*.*\0"sv },
                               FilterCase { "Empty", "", u"\0"sv },
                               FilterCase { "LeadingAndDoublePipes", "|*.x||", u"\0*.x\0\0"sv }),
            ::testing::Values(FileDialogKind::Open, FileDialogKind::Save)),
        [](const auto& info) {
            return std::string(std::get<0>(info.param).name) + kindName(std::get<1>(info.param));
        });

    TEST_F(FileDialogTest, CancelReturnsEmptyAndKeepsPathAndFilterIndex)
    {
        // A cancelled dialog that left a path and a filter number behind.
        const FakeChooser::Reply cancelWithLeftovers = [](FileDialogRecord& record) {
            record.lpstrFile = QStringLiteral("/roms/pearl.nds") + nuls(1);
            record.nFilterIndex = 3;
            return false;
        };
        chooser.then(cancelWithLeftovers)
            .then(FakeChooser::confirm(kRom, 2))
            .then(cancelWithLeftovers)
            .then(cancelWithLeftovers);

        EXPECT_EQ(dialog.showOpen(nullptr, QStringLiteral("Open")), QString());
        EXPECT_EQ(dialog.filterIndex(), 0);
        EXPECT_EQ(dialog.showOpen(nullptr, QStringLiteral("Open")), kRom);
        EXPECT_EQ(dialog.showOpen(nullptr, QStringLiteral("Open")), QString());
        EXPECT_EQ(dialog.showSave(nullptr, QStringLiteral("Save")), QString());
        EXPECT_EQ(dialog.filterIndex(), 2);

        dialog.showOpen(nullptr, QStringLiteral("Open"));
        ASSERT_EQ(chooser.calls.size(), 5u);
        EXPECT_EQ(chooser.calls[4].record.lpstrInitialDir, kRom);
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
        chooser.then(FakeChooser::confirm(kRom));

        dialog.showOpen(nullptr, QStringLiteral("Open"));
        dialog.showOpen(nullptr, QStringLiteral("Open"));
        dialog.showOpen(nullptr, QStringLiteral("Open"), QStringLiteral("/elsewhere"));

        ASSERT_EQ(chooser.calls.size(), 3u);
        // No string at all, not an empty one, while nothing has been chosen.
        EXPECT_EQ(chooser.calls[0].record.lpstrInitialDir, std::nullopt);
        // The full file path, not its folder.
        EXPECT_EQ(chooser.calls[1].record.lpstrInitialDir, kRom);
        EXPECT_EQ(chooser.calls[2].record.lpstrInitialDir, QStringLiteral("/elsewhere"));
    }

    struct ResultCase {
        const char* name;
        FileDialogKind kind;
        QString buffer; // all of lpstrFile as the dialog leaves it
        QString result;
        qint32 filterIndex; // after a reply with filter pair 2
    };
    void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

    class DialogResult : public ::testing::TestWithParam<ResultCase> { };

    TEST_P(DialogResult, IsTheBufferTextBeforeItsFirstNul)
    {
        const ResultCase& c = GetParam();
        FakeChooser chooser;
        chooser.then(FakeChooser::rawFile(c.buffer, 2));
        FileDialog dialog(&chooser);

        EXPECT_EQ(show(dialog, c.kind, QString()), c.result);
        EXPECT_EQ(dialog.filterIndex(), c.filterIndex);
    }

    INSTANTIATE_TEST_SUITE_P(Buffers, DialogResult,
        ::testing::Values(ResultCase { "OpenPathOverSpaces", FileDialogKind::Open,
                              QStringLiteral("/roms/my rom.nds") + nuls(1) + spaces(237),
                              QStringLiteral("/roms/my rom.nds"), 2 },
            ResultCase { "OpenWithoutNul", FileDialogKind::Open,
                spaces(3) + kRom + spaces(254 - 3 - kRom.size()), kRom, 2 },
            ResultCase { "OpenStopsAtFirstNul", FileDialogKind::Open,
                kRom + nuls(1) + QStringLiteral("/roms/pearl.nds") + nuls(1), kRom, 2 },
            // A blank reply is no path, so the filter number is not taken either.
            ResultCase { "OpenOnlySpaces", FileDialogKind::Open, spaces(254), QString(), 0 },
            ResultCase { "SaveKeepsSpaces", FileDialogKind::Save,
                QStringLiteral(" /out/a.gpl ") + nuls(116), QStringLiteral(" /out/a.gpl "), 2 }),
        [](const auto& info) { return std::string(info.param.name); });

    struct BufferCase {
        FileDialogKind kind;
        qsizetype pathLength;
        bool fits;
    };
    void PrintTo(const BufferCase& c, std::ostream* os)
    {
        *os << kindName(c.kind) << ' ' << c.pathLength;
    }

    class PathLength : public ::testing::TestWithParam<BufferCase> { };

    TEST_P(PathLength, APathTheBufferCannotHoldIsAFailure)
    {
        const BufferCase& c = GetParam();
        const QString path = u'/' + QString(c.pathLength - 1, u'a');
        FakeChooser chooser;
        chooser.then(FakeChooser::confirm(path, 2));
        FileDialog dialog(&chooser);

        EXPECT_EQ(show(dialog, c.kind, QString()), c.fits ? path : QString());
        EXPECT_EQ(dialog.filterIndex(), c.fits ? 2 : 0);
        dialog.showOpen(nullptr, QStringLiteral("Open"));
        ASSERT_EQ(chooser.calls.size(), 2u);
        const bool remembered = c.kind == FileDialogKind::Open && c.fits;
        EXPECT_EQ(chooser.calls[1].record.lpstrInitialDir,
            remembered ? std::optional<QString>(path) : std::nullopt);
    }

    INSTANTIATE_TEST_SUITE_P(Limits, PathLength,
        ::testing::Values(BufferCase { FileDialogKind::Open, 254, true },
            BufferCase { FileDialogKind::Open, 255, false },
            BufferCase { FileDialogKind::Save, 127, true },
            BufferCase { FileDialogKind::Save, 128, false }),
        [](const auto& info) {
            return std::string(kindName(info.param.kind)) + std::to_string(info.param.pathLength);
        });

    TEST_F(FileDialogTest, SaveNeitherUsesNorChangesTheLastPath)
    {
        chooser.then(FakeChooser::confirm(kRom))
            .then(FakeChooser::confirm(QStringLiteral("/out/a.gpl")));

        dialog.showOpen(nullptr, QStringLiteral("Open"));
        EXPECT_EQ(dialog.showSave(nullptr, QStringLiteral("Save")), QStringLiteral("/out/a.gpl"));
        dialog.showOpen(nullptr, QStringLiteral("Open"));

        ASSERT_EQ(chooser.calls.size(), 3u);
        EXPECT_EQ(chooser.calls[1].record.lpstrInitialDir, QString());
        EXPECT_EQ(chooser.calls[2].record.lpstrInitialDir, kRom);
    }

    TEST_F(FileDialogTest, SaveFileNameOf128CharactersFillsTheBufferWithoutNul)
    {
        const QString name(128, u'n');

        dialog.showSave(nullptr, QStringLiteral("Save"), name);

        ASSERT_EQ(chooser.calls.size(), 1u);
        EXPECT_EQ(chooser.calls[0].record.lpstrFile, name);
        EXPECT_EQ(chooser.calls[0].record.nMaxFile, 128);
    }

    TEST_F(FileDialogTest, LongerSaveFileNameThrowsBeforeAnyDialog)
    {
        chooser.then(FakeChooser::confirm(kRom, 2));
        dialog.showOpen(nullptr, QStringLiteral("Open"));

        EXPECT_THROW(dialog.showSave(nullptr, QStringLiteral("Save"), QString(129, u'n')),
            std::invalid_argument);

        EXPECT_EQ(chooser.calls.size(), 1u);
        EXPECT_EQ(dialog.filterIndex(), 2);
        dialog.showOpen(nullptr, QStringLiteral("Open"));
        ASSERT_EQ(chooser.calls.size(), 2u);
        // Had the save dialog's record been filled, its default extension would show here.
        EXPECT_EQ(chooser.calls[1].record.lpstrDefExt, std::nullopt);
        EXPECT_EQ(chooser.calls[1].record.lpstrInitialDir, kRom);
    }

    TEST_F(FileDialogTest, MembersACallLeavesAloneKeepTheirLastValue)
    {
        chooser.then([](FileDialogRecord& record) {
            FakeChooser::confirm(kRom, 2)(record);
            record.lpstrFileTitle = QStringLiteral("diamond.nds") + nuls(1) + spaces(242);
            record.lpstrCustomFilter = QStringLiteral("Mine") + nuls(1);
            // Scribbles on inputs; the caller's variables must not see it.
            record.Flags = 0;
            record.lpstrInitialDir = QStringLiteral("/scribbled");
            return true;
        });
        const qint32 openFlags = OFN_FILEMUSTEXIST;
        const qint32 saveFlags = OFN_OVERWRITEPROMPT;
        const QString initDir = QStringLiteral("/start");

        dialog.showOpen(nullptr, QStringLiteral("Open"), initDir, kNdsFilter, openFlags);
        dialog.showSave(nullptr, QStringLiteral("Save"), QString(), initDir, kNdsFilter, saveFlags);
        dialog.showOpen(nullptr, QStringLiteral("Open"));

        ASSERT_EQ(chooser.calls.size(), 3u);
        const FileDialogRecord& save = chooser.calls[1].record;
        EXPECT_EQ(save.nFilterIndex, 2);
        EXPECT_EQ(save.lpstrFileTitle, QStringLiteral("diamond.nds") + nuls(1) + spaces(242));
        EXPECT_EQ(save.nMaxFileTitle, 255);
        EXPECT_EQ(save.lpstrCustomFilter, QStringLiteral("Mine") + nuls(1));
        EXPECT_EQ(save.Flags, saveFlags);
        EXPECT_EQ(save.lpstrInitialDir, initDir);
        const FileDialogRecord& reopen = chooser.calls[2].record;
        EXPECT_EQ(reopen.nFilterIndex, 2);
        EXPECT_EQ(reopen.lpstrDefExt, QStringLiteral(".gpl"));
        EXPECT_EQ(openFlags, OFN_FILEMUSTEXIST);
        EXPECT_EQ(saveFlags, OFN_OVERWRITEPROMPT);
        EXPECT_EQ(initDir, QStringLiteral("/start"));
    }

    TEST(FileDialogHook, InstancesWithoutAChooserUseTheHookWhileItIsSet)
    {
        struct ClearHook {
            ~ClearHook() { FileDialog::setDefaultChooser(nullptr); }
        } clearHook;
        FakeChooser hook;
        FakeChooser own;
        hook.then(FakeChooser::confirm(kRom));
        FileDialog madeBefore;

        FileDialog::setDefaultChooser(&hook);
        FileDialog withOwn(&own);

        EXPECT_EQ(madeBefore.showOpen(nullptr, QStringLiteral("Open")), kRom);
        withOwn.showOpen(nullptr, QStringLiteral("Open"));
        EXPECT_EQ(hook.calls.size(), 1u);
        EXPECT_EQ(own.calls.size(), 1u);
    }

} // namespace
} // namespace quendle
