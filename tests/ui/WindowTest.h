#pragma once

// ours
#include "FaultyFileSystem.h"
#include "MainWindow.h"
#include "RecordingPresenter.h"
#include "RomFixture.h"
#include "ScriptedChooser.h"

// Qt
#include <QAction>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

// std
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace quendle {

class AboutWindow;

// A shown main window whose message boxes are recorded and whose open-file
// dialog is answered by a script, with a folder for generated ROMs.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A 64 MiB sparse stand-in ROM in the test's folder.
    QString makeRom(const QString& name, const char* gameCode = "ADAE",
        const std::array<TradeValues, 4>& trades = RomFixture::shippedTrades());
    // A ROM of any game of the table, as GameRomFixture makes it, with its
    // trade records' offsets in `records` when asked.
    QString makeGameRom(
        const QString& name, const char* gameCode, std::vector<std::int64_t>* records = nullptr);
    // File, Open ROM with the user choosing `path`.
    void openRom(const QString& path);
    // Makes the main window the active one, for keys and focus.
    void activate();

    template <typename Widget = QWidget> Widget* child(const char* name) const
    {
        auto* widget = form->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QAction* action(const char* name) const;

    // The About windows that exist, shown or not.
    static QList<AboutWindow*> aboutWindows();
    static void deleteClosedWindows();

    QTemporaryDir dir;
    RecordingPresenter presenter;
    FaultyFileSystem files;
    ScriptedChooser chooser;
    std::unique_ptr<MainWindow> form;
};

} // namespace quendle
