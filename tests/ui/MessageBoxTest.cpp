// ours
#include "WindowTest.h"

// Qt
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// std
#include <gtest/gtest.h>

namespace quendle {

namespace {

    struct SeenBox {
        bool found = false;
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        Qt::WindowModality modality = Qt::NonModal;
        QMessageBox::StandardButtons buttons;
        int buttonCount = 0;
        QWidget* parent = nullptr;
    };

    // The one test with a real box and its modal loop: a timer finds the box,
    // notes what it shows and clicks OK. Should the box never come, it gives
    // up and closes whatever modal window is up, so the test cannot hang.
    TEST_F(WindowTest, RealBoxIsAnApplicationModalWarningWithOnlyOk)
    {
        form = std::make_unique<MainWindow>(nullptr, &chooser);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        chooser.confirm(makeRom(QStringLiteral("other.nds"), "ADAX"));

        SeenBox seen;
        QElapsedTimer waited;
        waited.start();
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->isVisible()) {
                poll.stop();
                seen.found = true;
                seen.title = box->windowTitle();
                seen.text = box->text();
                seen.icon = box->icon();
                seen.modality = box->windowModality();
                seen.buttons = box->standardButtons();
                seen.buttonCount = static_cast<int>(box->buttons().size());
                seen.parent = box->parentWidget();
                if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                    QTest::mouseClick(ok, Qt::LeftButton);
                else
                    box->done(0);
            } else if (waited.elapsed() > 10000) {
                poll.stop();
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
            }
        });
        poll.start();
        action("mnuOpen")->trigger();
        poll.stop();

        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.title, QStringLiteral("Quendle"));
        EXPECT_EQ(seen.text, QStringLiteral("Unsupported ROM"));
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        EXPECT_EQ(seen.modality, Qt::ApplicationModal);
        EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_EQ(seen.buttonCount, 1);
        EXPECT_EQ(seen.parent, form.get());
        // The command went on after OK: nothing changed in the window.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(child<QLabel>("header")->text(), QString());
    }

} // namespace

} // namespace quendle
