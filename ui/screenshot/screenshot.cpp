// Renders the pictures of the README and the AppStream data from the real
// windows: the main window with ROM opened through File, Open ROM and trade 2
// selected, and optionally the Details dialog of that trade, opened through
// Trade, Details.
//
//     quendle-screenshot ROM MAIN.png [DETAILS.png]

// ours
#include "DetailsDialog.h"
#include "MainWindow.h"
#include "PathChooser.h"

// Qt
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

// std
#include <cstdio>

namespace {

bool save(QWidget& widget, const char* path)
{
    const QImage shot = widget.grab().toImage().convertToFormat(QImage::Format_RGB888);
    if (!shot.save(QString::fromLocal8Bit(path), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return false;
    }
    std::printf("%s (%dx%d)\n", path, shot.width(), shot.height());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s ROM MAIN.png [DETAILS.png]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The same picture on every machine, whatever the desktop's theme.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(QApplication::style()->standardPalette());

    quendle::PathChooser chooser(QString::fromLocal8Bit(argv[1]));
    quendle::MainWindow form(nullptr, &chooser);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "the window was never shown\n");
        return 1;
    }

    form.findChild<QAction*>(QStringLiteral("mnuOpen"))->trigger();

    auto* trade2 = form.findChild<QRadioButton*>(QStringLiteral("Option2"));
    if (!trade2 || !trade2->isEnabled()) {
        std::fprintf(stderr, "the ROM %s was not accepted\n", argv[1]);
        return 1;
    }
    QTest::mouseClick(trade2, Qt::LeftButton);
    QTest::qWait(50);
    if (!save(form, argv[2]))
        return 1;
    if (argc == 3)
        return 0;

    // The dialog runs modally: it is pictured and cancelled from inside its
    // own event loop, so that nothing is kept as an edit.
    bool shot = false;
    QTimer::singleShot(0, &form, [&] {
        auto* dialog = form.findChild<quendle::DetailsDialog*>();
        if (!dialog)
            return;
        if (QTest::qWaitForWindowExposed(dialog)) {
            QTest::qWait(50);
            shot = save(*dialog, argv[3]);
        }
        dialog->reject();
    });
    auto* details = form.findChild<QAction*>(QStringLiteral("mnuDetails"));
    if (!details || !details->isEnabled()) {
        std::fprintf(stderr, "Trade, Details is not available\n");
        return 1;
    }
    details->trigger();
    if (!shot) {
        std::fprintf(stderr, "the Details dialog was never shown\n");
        return 1;
    }
    return 0;
}
