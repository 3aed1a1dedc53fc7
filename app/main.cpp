// ours
#include "ArtResources.h"
#include "CommandLine.h"
#include "MainWindow.h"

// Qt
#include <QApplication>
#include <QMetaObject>
#include <QStringList>

// std
#include <cstdio>

int main(int argc, char** argv)
{
    // The display name follows the application name. Set explicitly, X11
    // would append it to every caption ("About — Quendle").
    QApplication::setApplicationName(QStringLiteral("Quendle"));

    // Read before any window system is needed: --help over SSH must not abort
    // for want of a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const quendle::CommandLine commandLine(arguments);
    if (const std::optional<int> status = commandLine.exitStatus()) {
        std::fputs(commandLine.output().toLocal8Bit().constData(), *status == 0 ? stdout : stderr);
        return *status;
    }

    QApplication app(argc, argv);
    // Ties the windows to the menu entry, where desktops take their icon from.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.quendle.Quendle"));
    QApplication::setWindowIcon(quendle::ArtResources::programIcon());

    // The program ends when its last window closes: an About window left open
    // keeps it running after the main window has gone.
    quendle::MainWindow window;
    window.show();
    if (!commandLine.romPath().isEmpty()) {
        // Once the window is up, so that its messages have an owner on screen.
        const QString path = commandLine.romPath();
        QMetaObject::invokeMethod(
            &window, [&window, path] { window.openRomFile(path); }, Qt::QueuedConnection);
    }
    return app.exec();
}
