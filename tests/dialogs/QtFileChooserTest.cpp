// ours
#include "QtFileChooser.h"
#include "FileDialog.h"
#include "QStringPrinter.h"

// Qt
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWidget>

// std
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string_view>
#include <utility>

namespace quendle {
namespace {

    using namespace std::string_view_literals;

    // Drives Qt's file dialog through FileDialog as a user would, and checks the filter conversion
    // of QtFileChooser by itself. The show calls block until the dialog closes, so a test first
    // arms a poll with whenShown or whenListed and then makes the call. The poll's step runs
    // inside the dialog's event loop, where it reads or types and then confirms or rejects. Steps
    // write what they saw into locals of the test, which are compared once the call has returned.
    // A message box raised by confirming is answered by a further poll, armed inside the step.
    QString text(std::u16string_view chars)
    {
        return QString::fromUtf16(chars.data(), static_cast<qsizetype>(chars.size()));
    }

    // Runs `step` once on the first visible top-level T that is `ready`,
    // polling from inside whatever modal loop is running. The poll belongs to
    // `scope`, so a step that never ran does not outlive its test.
    template <typename T>
    void whenShown(QObject& scope, std::function<bool(T*)> ready, std::function<void(T*)> step)
    {
        // The lambda copies "ready" and "step", since whenShown returns before the first tick.
        // What a step captures by reference must live until the dialog has closed.
        auto* timer = new QTimer(&scope);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, ready, step] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (T* shown = qobject_cast<T*>(widget);
                    shown && shown->isVisible() && ready(shown)) {
                    // Stopping comes before the step because the step may open a nested loop, such
                    // as a message box raised by confirming, in which a live timer would run it
                    // again on the same dialog. deleteLater() keeps the timer, and the lambda held
                    // by its connection, alive until control is back in the loop that delivered
                    // this tick.
                    timer->stop();
                    timer->deleteLater();
                    step(shown);
                    // Leave at once: the step may have destroyed widgets that the list still
                    // points to.
                    return;
                }
            }
        });
        timer->start(10);
    }

    void whenShown(QObject& scope, std::function<void(QMessageBox*)> step)
    {
        whenShown<QMessageBox>(
            scope, [](QMessageBox*) { return true; }, std::move(step));
    }

    // The dialog lists its folder in the background and then selects the
    // file it started with, over anything typed meanwhile: act only on a
    // listed folder (every test folder holds files).
    void whenListed(QObject& scope, std::function<void(QFileDialog*)> step)
    {
        // The row count is 0 until the model has read the folder. Rows hidden by the current name
        // filter do not count, so the folder needs a file that matches the filter the dialog
        // starts with.
        const auto listed = [](QFileDialog* dialog) {
            const auto* model = dialog->findChild<QFileSystemModel*>();
            return model && model->rowCount(model->index(dialog->directory().absolutePath())) > 0;
        };
        whenShown<QFileDialog>(scope, listed, std::move(step));
    }

    // What the dialog's Open or Save button does (QFileDialog hides accept()).
    void confirm(QFileDialog* dialog) { static_cast<QDialog*>(dialog)->accept(); }

    // Types into the name box as a user does. The dialog prefers a selected
    // row over typed text, and selectFile() leaves a focused name box alone,
    // so the selection goes first and the text is set directly.
    void typeName(QFileDialog* dialog, const QString& name)
    {
        // These are the object names inside Qt's widget-based dialog. If one is not found, the
        // assertion leaves this helper alone: the calling step goes on and still confirms.
        auto* rows = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(rows && nameBox);
        rows->selectionModel()->clearSelection();
        nameBox->setText(name);
    }

    void makeFile(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // One row of the conversion table. The filter is a run of descriptions and patterns, each
    // ended by a NUL, so it is held as a view with a length; a plain C string would stop at the
    // first NUL.
    struct NameFilterCase {
        const char* name;
        std::u16string_view filter;
        QStringList expected;
    };
    void PrintTo(const NameFilterCase& c, std::ostream* os) { *os << c.name; }

    class NameFilters : public ::testing::TestWithParam<NameFilterCase> { };

    TEST_P(NameFilters, OnePerPairInOrder)
    {
        const NameFilterCase& c = GetParam();

        EXPECT_EQ(QtFileChooser::nameFilters(text(c.filter)), c.expected);
    }

    // The sv suffix counts the NULs written in a literal but not the one the compiler appends:
    // "Empty" has length 1, "NoText" length 0. In "EndsAtFirstEmptyItem" an empty item follows the
    // pair A and *.a, so B is not read. A bracket that already holds the pattern is not doubled,
    // while "Logs (old)" gets " (*.log)" added.
    INSTANTIATE_TEST_SUITE_P(Filters, NameFilters,
        ::testing::Values(
            NameFilterCase { "DescriptionNamesItsPattern", u"NDS ROMs (*.nds)\0*.nds\0"sv,
                { QStringLiteral("NDS ROMs (*.nds)") } },
            NameFilterCase { "EveryFileMatchesNamesWithoutDot",
                u"NDS ROMs (*.nds)\0*.nds\0All Files (*.*)\0*.*\0"sv,
                { QStringLiteral("NDS ROMs (*.nds)"), QStringLiteral("All Files (*)") } },
            NameFilterCase { "PatternsAdded", u"Pictures\0*.png;*.bmp\0"sv,
                { QStringLiteral("Pictures (*.png *.bmp)") } },
            NameFilterCase { "OtherBracketKept", u"Logs (old)\0*.log\0"sv,
                { QStringLiteral("Logs (old) (*.log)") } },
            NameFilterCase {
                "EndsAtFirstEmptyItem", u"A\0*.a\0\0B\0*.b\0"sv, { QStringLiteral("A (*.a)") } },
            NameFilterCase { "DescriptionWithoutPattern", u"Odd\0"sv, {} },
            NameFilterCase { "Empty", u"\0"sv, {} }, NameFilterCase { "NoText", u""sv, {} }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST(QtFileChooserTest, OpenConfirmsWithSecondFilterThenReopensAtThatFile)
    {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString notes = dir.filePath(QStringLiteral("notes.txt"));
        makeFile(notes);
        // Matches the first filter, which gives the listing a row for whenListed to see; notes.txt
        // matches only the second.
        makeFile(dir.filePath(QStringLiteral("diamond.nds")));
        QWidget owner;
        owner.show();
        QObject scope;
        FileDialog dialog;

        // The defaults of the last four fields differ from what the test expects, so a step that
        // never ran cannot pass the comparisons by accident.
        struct Seen {
            QString title;
            QStringList filters;
            QString directory;
            QString filter;
            QStringList files;
            Qt::WindowModality modality = Qt::NonModal;
            QWidget* parent = nullptr;
            QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptSave;
            QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
        };
        Seen first;
        whenListed(scope, [&](QFileDialog* shown) {
            first.title = shown->windowTitle();
            first.filters = shown->nameFilters();
            first.directory = shown->directory().absolutePath();
            first.filter = shown->selectedNameFilter();
            first.modality = shown->windowModality();
            first.parent = shown->parentWidget();
            first.acceptMode = shown->acceptMode();
            first.fileMode = shown->fileMode();
            // value(1) gives an empty string when there is no second filter, where indexing would
            // be out of range. filterIndex() counts from 1, so this choice is the 2 expected
            // below.
            shown->selectNameFilter(shown->nameFilters().value(1));
            typeName(shown, QStringLiteral("notes.txt"));
            confirm(shown);
        });

        // Here the pairs are separated by "|", unlike the NUL-separated text that nameFilters()
        // takes.
        const QString chosen = dialog.showOpen(&owner, QStringLiteral("Open a test file"),
            dir.path(), QStringLiteral("NDS ROMs (*.nds)|*.nds|All Files (*.*)|*.*|"));

        EXPECT_EQ(chosen, QDir::toNativeSeparators(notes));
        EXPECT_EQ(dialog.filterIndex(), 2);
        EXPECT_EQ(first.title, QStringLiteral("Open a test file"));
        EXPECT_EQ(first.filters,
            QStringList({ QStringLiteral("NDS ROMs (*.nds)"), QStringLiteral("All Files (*)") }));
        EXPECT_EQ(first.directory, QDir(dir.path()).absolutePath());
        EXPECT_EQ(first.filter, QStringLiteral("NDS ROMs (*.nds)"));
        EXPECT_EQ(first.modality, Qt::WindowModal);
        EXPECT_EQ(first.parent, &owner);
        EXPECT_EQ(first.acceptMode, QFileDialog::AcceptOpen);
        EXPECT_EQ(first.fileMode, QFileDialog::ExistingFile);

        // The same instance starts from the path it returned, on the pair then in use.
        Seen second;
        whenListed(scope, [&](QFileDialog* shown) {
            second.directory = shown->directory().absolutePath();
            second.filter = shown->selectedNameFilter();
            second.files = shown->selectedFiles();
            shown->reject();
        });

        // The folder argument is empty, so the start folder has to come from the earlier result.
        // Cancelling returns an empty string.
        EXPECT_EQ(dialog.showOpen(&owner, QStringLiteral("Open a test file"), QString(),
                      QStringLiteral("NDS ROMs (*.nds)|*.nds|All Files (*.*)|*.*|")),
            QString());
        EXPECT_EQ(dialog.filterIndex(), 2);
        EXPECT_EQ(second.directory, QDir(dir.path()).absolutePath());
        EXPECT_EQ(second.filter, QStringLiteral("All Files (*)"));
        EXPECT_EQ(second.files, QStringList({ notes }));
    }

    // One dialog goes through a missing name and then an existing one. Both are typed without a
    // suffix, so the two message texts also show that "gpl" was added before the file was looked
    // for.
    TEST(QtFileChooserTest, SaveAddsTheDefaultSuffixAndAsksAsItsFlagsSay)
    {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString palette = dir.filePath(QStringLiteral("trades.gpl"));
        makeFile(palette);
        QWidget owner;
        owner.show();
        QObject scope;
        FileDialog dialog;

        QStringList startFiles;
        QString suffix;
        QString missingWarning;
        bool stayedUp = false;
        QString overwriteQuestion;
        whenListed(scope, [&](QFileDialog* shown) {
            startFiles = shown->selectedFiles();
            suffix = shown->defaultSuffix();
            // The file must exist, in a save dialog too: a warning, and the dialog stays.
            whenShown(scope, [&](QMessageBox* box) {
                missingWarning = box->text();
                box->accept();
            });
            typeName(shown, QStringLiteral("missing"));
            // The warning runs its own loop inside this call, so the poll that closes it has to be
            // armed first. By the next line missingWarning is filled.
            confirm(shown);
            stayedUp = shown->isVisible();
            // An existing file: the user is asked before it is replaced.
            whenShown(scope, [&](QMessageBox* box) {
                overwriteQuestion = box->text();
                // A box without a Yes button is some other message. Rejecting it ends its loop, so
                // the test can go on to its checks and does not hang.
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
                else
                    box->reject();
            });
            typeName(shown, QStringLiteral("trades"));
            confirm(shown);
            // A dialog still up would keep showSave() from returning, so it is closed and the
            // checks below report the failure.
            if (shown->isVisible())
                shown->reject();
        });

        const QString chosen = dialog.showSave(&owner, QStringLiteral("Save palette"),
            QStringLiteral("trades"), dir.path(), QStringLiteral("Palettes|*.gpl|"));

        EXPECT_EQ(chosen, QDir::toNativeSeparators(palette));
        EXPECT_EQ(dialog.filterIndex(), 1);
        EXPECT_EQ(startFiles, QStringList({ palette }));
        EXPECT_EQ(suffix, QStringLiteral("gpl"));
        EXPECT_TRUE(missingWarning.contains(QStringLiteral("missing.gpl")))
            << missingWarning.toStdString();
        EXPECT_TRUE(stayedUp);
        EXPECT_TRUE(overwriteQuestion.contains(QStringLiteral("trades.gpl")))
            << overwriteQuestion.toStdString();
    }

    // Save As: a new name is taken as typed, with ".nds" added and no
    // warning; an existing one only once the user agrees to replace it.
    TEST(QtFileChooserTest, SaveNewTakesANewNameAndAsksBeforeReplacingAnOldOne)
    {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString old = dir.filePath(QStringLiteral("old.nds"));
        makeFile(old);
        QWidget owner;
        owner.show();
        QObject scope;
        FileDialog dialog;
        // Both runs start alike, on the existing old.nds, so only the steps make them differ. The
        // default suffix is an argument of its own, and the filter text has no closing "|".
        const auto saveAs = [&] {
            return dialog.showSaveNew(&owner, QStringLiteral("Save ROM As..."),
                QStringLiteral("old.nds"), dir.path(), QStringLiteral("NDS ROMs (*.nds)|*.nds"),
                QStringLiteral("nds"));
        };

        QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
        QFileDialog::FileMode fileMode = QFileDialog::ExistingFile;
        QString warning;
        whenListed(scope, [&](QFileDialog* shown) {
            acceptMode = shown->acceptMode();
            fileMode = shown->fileMode();
            // No box is expected, but the poll is needed all the same: an unexpected box would
            // block confirm(). Here its text is kept for the check and the box is closed.
            whenShown(scope, [&](QMessageBox* box) {
                warning = box->text();
                box->accept();
            });
            typeName(shown, QStringLiteral("fresh"));
            confirm(shown);
            if (shown->isVisible())
                shown->reject();
        });
        EXPECT_EQ(saveAs(), QDir::toNativeSeparators(dir.filePath(QStringLiteral("fresh.nds"))));
        EXPECT_EQ(acceptMode, QFileDialog::AcceptSave);
        EXPECT_EQ(fileMode, QFileDialog::AnyFile);
        EXPECT_EQ(warning, QString());
        // The poll for a box that never came goes with it.
        for (QTimer* timer : scope.findChildren<QTimer*>())
            delete timer;

        QString question;
        bool stayedUp = false;
        whenListed(scope, [&](QFileDialog* shown) {
            // This must be the only poll waiting for a box. One left from the first run could take
            // the question first and accept it, and "question" would stay empty.
            whenShown(scope, [&](QMessageBox* box) {
                question = box->text();
                if (QAbstractButton* no = box->button(QMessageBox::No))
                    no->click();
                else
                    box->reject();
            });
            typeName(shown, QStringLiteral("old"));
            confirm(shown);
            // After No the dialog is still up with the typed name in it, so the same name can be
            // confirmed again below.
            stayedUp = shown->isVisible();
            // A poll stops after one box, so the second question needs its own.
            whenShown(scope, [&](QMessageBox* box) {
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
                else
                    box->reject();
            });
            confirm(shown);
            if (shown->isVisible())
                shown->reject();
        });
        EXPECT_EQ(saveAs(), QDir::toNativeSeparators(old));
        EXPECT_TRUE(question.contains(QStringLiteral("old.nds"))) << question.toStdString();
        EXPECT_TRUE(stayedUp);
    }

    // The user types `name` in the folder the dialog starts in and confirms.
    QString openByTyping(const QString& folder, const QString& name)
    {
        QWidget owner;
        owner.show();
        QObject scope;
        whenListed(scope, [&](QFileDialog* shown) {
            typeName(shown, name);
            confirm(shown);
            if (shown->isVisible())
                shown->reject();
        });
        FileDialog dialog;
        return dialog.showOpen(&owner, QStringLiteral("Open"), folder);
    }

    TEST(QtFileChooserTest, ANameEndingInABlankIsOpenedAsTyped)
    {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // The sibling without the blank is what a trimmed name would open.
        makeFile(dir.filePath(QStringLiteral("rom.nds")));
        // The names differ only in the final blank, so the returned path tells which file was
        // opened.
        makeFile(dir.filePath(QStringLiteral("rom.nds ")));

        EXPECT_EQ(openByTyping(dir.path(), QStringLiteral("rom.nds ")),
            dir.filePath(QStringLiteral("rom.nds ")));
    }

    TEST(QtFileChooserTest, APathLongerThanAnyOldBufferIsOpened)
    {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString rom = QStringLiteral("rom.nds");
        // Brings the full path to exactly 263 characters. With a temporary path of 20 characters
        // this gives 263 - 1 - 7 - 20 - 1 = 234, and 20 + 1 + 234 + 1 + 7 = 263, the 1s being
        // slashes and the 7 "rom.nds".
        const qsizetype folderLength = 263 - 1 - rom.size() - dir.path().size() - 1;
        // The length depends on the temporary path. It must be above 0 to name a folder and below
        // 256, as common file systems limit a single name to 255 bytes.
        ASSERT_GT(folderLength, 0);
        ASSERT_LT(folderLength, 256);
        const QString folder = dir.filePath(QString(folderLength, u'd'));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(rom);
        ASSERT_EQ(path.size(), 263);
        makeFile(path);

        EXPECT_EQ(openByTyping(folder, rom), path);
    }

    // The user's configuration folder as Qt's file dialog uses it, for one test.
    class OwnConfigFolder : public ::testing::Test {
    protected:
        // The old value is read before it is replaced, and the new one is in place before a test
        // makes its dialog. GoogleTest builds a fixture object for each test, so each gets an
        // empty folder.
        void SetUp() override
        {
            ASSERT_TRUE(config.isValid());
            saved = qgetenv("XDG_CONFIG_HOME");
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        }
        // The environment belongs to the whole process; without this, later tests would point at a
        // removed folder.
        void TearDown() override { qputenv("XDG_CONFIG_HOME", saved); }

        // Lists files and folders alike. Without NoDotAndDotDot an empty folder would still report
        // "." and "..".
        QStringList configFiles() const
        {
            return QDir(config.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        }

        QTemporaryDir config;
        QByteArray saved;
    };

    // Settings that point at "elsewhere" are planted first, then the dialog opens a file from
    // "roms". A dialog that kept settings would read the one and record the other.
    TEST_F(OwnConfigFolder, TheDialogNeitherWritesNorReadsTheUsersSettings)
    {
        QTemporaryDir elsewhere;
        QTemporaryDir roms;
        ASSERT_TRUE(elsewhere.isValid() && roms.isValid());
        makeFile(roms.filePath(QStringLiteral("rom.nds")));
        makeFile(elsewhere.filePath(QStringLiteral("other.nds")));
        // What another Qt program's dialog may have left behind.
        const QString shared = QDir(config.path()).filePath(QStringLiteral("QtProject.conf"));
        {
            // The inner scope matters: the destructor of QSettings writes the values to disk, and
            // the file is read right after.
            QSettings left(shared, QSettings::IniFormat);
            left.setValue(QStringLiteral("FileDialog/lastVisited"),
                QUrl::fromLocalFile(elsewhere.path()).toString());
            left.setValue(QStringLiteral("FileDialog/history"),
                QStringList { QUrl::fromLocalFile(elsewhere.path()).toString() });
        }
        QFile before(shared);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        // Kept as bytes, so a rewrite with equal values but another layout is noticed too.
        const QByteArray leftBehind = before.readAll();
        before.close();

        QString startedIn;
        QStringList history;
        QWidget owner;
        owner.show();
        QObject scope;
        // The dialog picks its own start folder here, which may have no rows, so whenListed()
        // could wait forever.
        whenShown<QFileDialog>(
            scope, [](QFileDialog*) { return true; },
            [&](QFileDialog* shown) {
                // Read before setDirectory(), which replaces the start folder.
                startedIn = shown->directory().absolutePath();
                history = shown->history();
                shown->setDirectory(roms.path());
                shown->selectFile(roms.filePath(QStringLiteral("rom.nds")));
                confirm(shown);
            });
        FileDialog dialog;
        EXPECT_EQ(dialog.showOpen(&owner, QStringLiteral("Open")),
            roms.filePath(QStringLiteral("rom.nds")));

        EXPECT_NE(startedIn, QDir(elsewhere.path()).absolutePath());
        EXPECT_FALSE(history.contains(elsewhere.path())) << history.join(u' ').toStdString();
        EXPECT_EQ(configFiles(), QStringList { QStringLiteral("QtProject.conf") });
        QFile after(shared);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), leftBehind);
    }

    // Nothing is planted here, so the folder starts empty and an entry found afterwards points to
    // the dialog.
    TEST_F(OwnConfigFolder, ACancelledDialogLeavesNoFileBehind)
    {
        QWidget owner;
        owner.show();
        QObject scope;
        whenShown<QFileDialog>(
            scope, [](QFileDialog*) { return true; }, [](QFileDialog* shown) { shown->reject(); });
        FileDialog dialog;
        EXPECT_EQ(dialog.showOpen(&owner, QStringLiteral("Open")), QString());

        EXPECT_EQ(configFiles(), QStringList());
    }

} // namespace
} // namespace quendle
