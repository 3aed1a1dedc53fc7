// Renders the README's picture of the main window: the real MainWindow with the
// sample ROM opened through File, Open ROM and trade 2 selected.
//
//     quendle-screenshot OUTPUT.png

// ours
#include "MainWindow.h"
#include "PathChooser.h"
#include "RomFixture.h"

// Qt
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QRadioButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

// std
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The same picture on every machine, whatever the desktop's theme.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(QApplication::style()->standardPalette());

    QTemporaryDir dir;
    const QString rom = QDir(dir.path()).filePath(QStringLiteral("diamond-sample.nds"));
    if (!dir.isValid()
        || !quendle::RomFixture::write(
            rom.toStdString(), "ADAE", quendle::RomFixture::shippedTrades())) {
        std::fprintf(stderr, "cannot write the sample ROM\n");
        return 1;
    }

    quendle::PathChooser chooser(rom);
    quendle::MainWindow form(nullptr, &chooser);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "the window was never shown\n");
        return 1;
    }

    form.findChild<QAction*>(QStringLiteral("mnuOpen"))->trigger();

    auto* trade2 = form.findChild<QRadioButton*>(QStringLiteral("Option2"));
    if (!trade2 || !trade2->isEnabled()) {
        std::fprintf(stderr, "the sample ROM was not accepted\n");
        return 1;
    }
    QTest::mouseClick(trade2, Qt::LeftButton);
    QTest::qWait(50);

    const QImage shot = form.grab().toImage().convertToFormat(QImage::Format_RGB888);
    if (!shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s (%dx%d)\n", argv[1], shot.width(), shot.height());
    return 0;
}
