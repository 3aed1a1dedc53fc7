// ours
#include "AboutWindow.h"
#include "ArtResources.h"
#include "Twips.h"
#include "Version.h"
#include "WindowFont.h"

// Qt
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPushButton>

namespace quendle {

namespace {

    // Fixed: the About text names Diamond and Pearl, whichever games are edited.
    const char* const kDescription
        = "A tool to edit the in-game trades in Pokémon Diamond and Pearl ROMs. "
          "Thanks to everyone who charted the trade data and tried out early builds.";

    // Listed topmost first, as in the main window.
    template <typename Widget>
    Widget* place(Widget* widget, const char* name, const QRect& geometry)
    {
        widget->setObjectName(QString::fromLatin1(name));
        widget->setGeometry(geometry);
        widget->lower();
        return widget;
    }

    QLabel* label(const QString& text, QWidget* parent)
    {
        auto* label = new QLabel(text, parent);
        label->setFont(WindowFont::standard());
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }

    // A plain widget is announced as a bare client area; this one is a window
    // of its own, and is a QWidget only to keep its keys.
    QAccessibleInterface* accessibleWindow(const QString& className, QObject* object)
    {
        if (className != QLatin1String(AboutWindow::staticMetaObject.className())
            || !object->isWidgetType())
            return nullptr;
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }

} // namespace

AboutWindow::AboutWindow()
    : QWidget(nullptr)
{
    static const bool announcedAsWindow = (QAccessible::installFactory(accessibleWindow), true);
    (void)announcedAsWindow;
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("About")); // fixed
    setWindowIcon(ArtResources::programIcon());
    // Sizable with a close box, but neither minimize nor maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(WindowFont::standard());

    auto* okButton = place(
        new QPushButton(QStringLiteral("OK"), this), "Command1", Twips::rect(3960, 360, 1215, 375));
    // Outside a dialog a push button ignores Enter unless it is auto-default.
    okButton->setAutoDefault(true);
    okButton->setDefault(false);
    connect(okButton, &QPushButton::clicked, this, &QWidget::close);

    auto* icon = place(new QLabel(this), "Image1", Twips::rect(240, 360, 480, 480));
    icon->setPixmap(ArtResources::iconPicture(devicePixelRatioF()));
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* description = place(
        label(QString::fromUtf8(kDescription), this), "Label3", Twips::rect(120, 1080, 5295, 735));
    // The box reaches a few pixels past the window's right edge; wrap the text
    // inside the part that shows.
    const int overhang = description->geometry().right() + 1 - kClientWidth;
    description->setContentsMargins(0, 0, qMax(0, overhang), 0);
    place(label(QStringLiteral("Free, unofficial software"), this), "Label2",
        Twips::rect(1440, 600, 1815, 255));
    place(label(QStringLiteral("Quendle v") + QString::fromLatin1(kVersion), this), "Label1",
        Twips::rect(1560, 240, 1575, 255));

    okButton->setFocus();
    resize(kClientWidth, kClientHeight);
}

} // namespace quendle
