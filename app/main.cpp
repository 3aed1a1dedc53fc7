// ours
#include "ArtResources.h"
#include "MainWindow.h"

// Qt
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The display name follows the application name. Set explicitly, X11
    // would append it to every caption ("About — Quendle").
    QApplication::setApplicationName(QStringLiteral("Quendle"));
    // Ties the windows to the menu entry, where desktops take their icon from.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.quendle.Quendle"));
    QApplication::setWindowIcon(quendle::ArtResources::programIcon());

    // The program ends when its last window closes: an About window left open
    // keeps it running after the main window has gone.
    quendle::MainWindow form;
    form.show();
    return app.exec();
}
