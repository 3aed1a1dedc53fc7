// ours
#include "WindowTest.h"
#include "AboutWindow.h"
#include "GameRomFixture.h"

// Qt
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QTest>

namespace quendle {

// Sets up and takes down the main window a UI test works on, wired to the recording presenter, the
// scripted chooser and the faulty file system. In between, tests write ROMs to a temporary folder
// and drive the window through actions and widgets found by object name.
void WindowTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    form = std::make_unique<MainWindow>(&presenter, &chooser, &files);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
}

void WindowTest::TearDown()
{
    for (AboutWindow* about : aboutWindows())
        about->close();
    form.reset();
    deleteClosedWindows();
}

QString WindowTest::makeRom(
    const QString& name, const char* gameCode, const std::array<TradeValues, 4>& trades)
{
    const QString path = QDir(dir.path()).filePath(name);
    EXPECT_TRUE(RomFixture::write(path.toStdString(), gameCode, trades)) << path.toStdString();
    return path;
}

QString WindowTest::makeGameRom(
    const QString& name, const char* gameCode, std::vector<std::int64_t>* records)
{
    const QString path = QDir(dir.path()).filePath(name);
    const GameRomFixture::Rom rom = GameRomFixture::make(gameCode);
    EXPECT_TRUE(rom.image.write(path.toStdString())) << path.toStdString();
    if (records)
        *records = rom.records;
    return path;
}

void WindowTest::openRom(const QString& path)
{
    // Queued before the trigger, because the dialog asks for its reply while the action runs.
    chooser.confirm(path);
    action("mnuOpen")->trigger();
}

void WindowTest::activate()
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
}

QAction* WindowTest::action(const char* name) const
{
    auto* found = form->findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QList<AboutWindow*> WindowTest::aboutWindows()
{
    QList<AboutWindow*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* about = qobject_cast<AboutWindow*>(widget))
            found.append(about);
    }
    return found;
}

// deleteLater() normally waits for the event loop, which a test body does not return to. The null
// receiver delivers the pending deletions of all objects.
void WindowTest::deleteClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace quendle
