// ours
#include "FileChooser.h"
#include "MainWindow.h"
#include "MessagePresenter.h"
#include "PeakMemory.h"
#include "TradeEditor.h"

// Qt
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTimer>
#include <QWindow>

// std
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

// A window in a process of its own, for the time until it is first painted
// and for its peak memory; run with QT_QPA_PLATFORM=offscreen.
//   quendle-window-probe bare          a plain main window with the editor's
//                                      menus and an empty client area
//   quendle-window-probe editor [ROM]  the editor; with ROM it then opens it,
//                                      loads trade 1, changes it and saves
// Prints "exposed" when the window system first shows the window, before it
// is drawn, and "painted" the moment the window has drawn its first frame;
// then "saved yes|no" when it saved, then "vmhwm <KiB>", and quits.

namespace {

class RecordingPresenter : public quendle::MessagePresenter {
public:
    void present(QWidget*, const QString& text, quendle::MessageIcon, const QString&) override
    {
        saved = saved || text == QString::fromUtf8(quendle::TradeEditor::kSaved);
        last = text;
    }
    quendle::SaveAnswer askToSave(QWidget*, const QString&, const QString&, const QString&) override
    {
        return quendle::SaveAnswer::Discard;
    }
    quendle::OutsideChangeAnswer askAboutOutsideChange(
        QWidget*, const QString&, const QString&) override
    {
        return quendle::OutsideChangeAnswer::Cancel;
    }
    bool saved = false;
    QString last;
};

class RomChooser : public quendle::FileChooser {
public:
    explicit RomChooser(QString path)
        : path_(std::move(path))
    {
    }
    std::optional<quendle::FileChoice> choose(const quendle::FileRequest&) override
    {
        return quendle::FileChoice { path_, 1 };
    }

private:
    QString path_;
};

// Watches the first expose of a window: calls `exposed` when it arrives and
// `painted` once the window has handled it, which is where a widget window
// paints every widget and flushes the frame.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget* window, std::function<void()> exposed, std::function<void()> painted)
        : window_(window)
        , exposed_(std::move(exposed))
        , painted_(std::move(painted))
    {
    }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (painted_ && event->type() == QEvent::Expose && object == window_->windowHandle()
            && window_->windowHandle()->isExposed()) {
            auto painted = std::move(painted_);
            painted_ = nullptr;
            exposed_();
            // Delivered here, ahead of the call back, instead of after the filter.
            object->event(event);
            painted();
            return true;
        }
        return false;
    }

private:
    QWidget* window_;
    std::function<void()> exposed_;
    std::function<void()> painted_;
};

std::unique_ptr<QMainWindow> bareWindow()
{
    // The editor's menus, items and shortcuts.
    auto window = std::make_unique<QMainWindow>();
    QMenu* file = window->menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("Open ROM..."))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* save = file->addAction(QStringLiteral("Save ROM"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    save->setEnabled(false);
    file->addSeparator();
    file->addAction(QStringLiteral("Quit"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QMenu* trade = window->menuBar()->addMenu(QStringLiteral("&Trade"));
    QAction* details = trade->addAction(QStringLiteral("Details..."));
    details->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    details->setEnabled(false);
    window->menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("About"));
    window->setCentralWidget(new QWidget);
    window->resize(quendle::MainWindow::kClientWidth,
        quendle::MainWindow::kClientHeight + window->menuBar()->sizeHint().height());
    return window;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || (std::strcmp(argv[1], "bare") != 0 && std::strcmp(argv[1], "editor") != 0)) {
        std::fprintf(stderr, "usage: %s bare|editor [ROM]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    const bool editor = std::strcmp(argv[1], "editor") == 0;
    const QString rom = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    RecordingPresenter presenter;
    RomChooser chooser(rom);
    std::unique_ptr<QMainWindow> window;
    if (editor)
        window = std::make_unique<quendle::MainWindow>(&presenter, &chooser);
    else
        window = bareWindow();

    auto steps = [&] {
        if (editor && !rom.isEmpty()) {
            window->findChild<QAction*>(QStringLiteral("mnuOpen"))->trigger();
            window->findChild<QRadioButton*>(QStringLiteral("Option1"))->click();
            window->findChild<QComboBox*>(QStringLiteral("Combo2"))->setCurrentIndex(25);
            window->findChild<QAction*>(QStringLiteral("mnuSave"))->trigger();
            std::printf("saved %s\n", presenter.saved ? "yes" : "no");
            if (!presenter.saved)
                std::printf("message %s\n", presenter.last.toLocal8Bit().constData());
        }
        std::printf("vmhwm %ld\n", quendle::PeakMemory::kib());
        std::fflush(stdout);
        QApplication::quit();
    };
    const auto say = [](const char* line) {
        std::printf("%s\n", line);
        std::fflush(stdout);
    };
    FirstPaintWatch watch(
        window.get(), [&] { say("exposed"); },
        [&] {
            say("painted");
            QTimer::singleShot(0, &app, steps);
        });
    app.installEventFilter(&watch);
    window->show();
    return app.exec();
}
