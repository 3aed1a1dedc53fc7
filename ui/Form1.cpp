// ours
#include "Form1.h"
#include "ArtResources.h"
#include "ColouredFrame.h"
#include "DesignFont.h"
#include "DropDownStyle.h"
#include "Form2.h"
#include "GameList.h"
#include "QMessageBoxPresenter.h"
#include "Twips.h"
#include "clsCommonDialog.h"

// Qt
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStringList>

namespace quendle {

namespace {

    // Builds the main window at fixed positions and acts as the view of its TradeEditor: user
    // actions go to editor_, and the show, select and enable methods write back to the controls.
    // The controls for a trade start disabled and are switched on together by enableEditing().
    // Picking an option, by mouse or arrow key, runs selectTrade() through the button group; when
    // a selection is only being shown, the group is silenced so that no second select starts. The
    // lists and the ID are read only when asked for.
    const QColor kCaptionBlue(0, 0, 255);

    // The design lists its controls topmost first, so each new control goes
    // below the siblings made before it.
    template <typename Widget>
    Widget* place(Widget* widget, const char* name, const QRect& geometry, bool enabled)
    {
        widget->setObjectName(QString::fromLatin1(name));
        widget->setGeometry(geometry);
        widget->setEnabled(enabled);
        // lower() puts the widget beneath all its siblings, so Frame2, made after the options it
        // surrounds, does not cover them.
        widget->lower();
        return widget;
    }

    ColouredFrame* blueFrame(const QString& caption, QWidget* parent)
    {
        auto* frame = new ColouredFrame(caption, parent);
        frame->setCaptionColour(kCaptionBlue);
        return frame;
    }

    QLabel* label(const QString& text, QWidget* parent)
    {
        auto* label = new QLabel(text, parent);
        label->setWordWrap(true);
        return label;
    }

    QComboBox* list(const GameList& source, QWidget* parent, QStyle* style)
    {
        auto* combo = new QComboBox(parent);
        // setStyle() does not take ownership, so one style serves all the lists and must outlive
        // them.
        combo->setStyle(style);
        // The limit works only with a style that drops the rows down; Qt ignores it for a list
        // that pops up over itself.
        combo->setMaxVisibleItems(8);
        QStringList rows;
        rows.reserve(source.rowCount());
        for (int i = 0; i < source.rowCount(); ++i) {
            // Rows keep the order of the source, so a row number means the same in the list and in
            // GameList.
            const std::string_view row = source.row(i);
            rows.append(QString::fromUtf8(row.data(), static_cast<qsizetype>(row.size())));
        }
        combo->addItems(rows);
        // Adding rows to an empty list selects the first one; -1 leaves it blank until a row is
        // selected.
        combo->setCurrentIndex(-1);
        return combo;
    }

} // namespace

// A null presenter is replaced by one the window owns and a null files by the shared instance;
// what is passed in is only referred to. editor_ gets *this before any control exists, so it must
// not call the view while being constructed.
Form1::Form1(MessagePresenter* presenter, FileSystem* files)
    : presenter_(presenter)
    , editor_(*this, files ? *files : PosixFileSystem::instance())
{
    if (!presenter_) {
        ownPresenter_ = std::make_unique<QMessageBoxPresenter>();
        presenter_ = ownPresenter_.get();
    }

    setWindowTitle(QStringLiteral("Pokémon Quendle"));
    setWindowIcon(ArtResources::programIcon());
    // Sizable, with a minimize button and a close box but no maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    // The menus come first because the window's height below depends on the menu bar's size with
    // its entries in place.
    buildMenus();
    buildControls();
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
}

Form1::~Form1() = default;

void Form1::buildControls()
{
    // No layout: every control keeps its place and size whatever the window's.
    auto* client = new QWidget(this);
    // Made after the client area, so that it goes after the lists using it.
    auto* listStyle = new DropDownStyle;
    listStyle->setParent(this);
    client->setFont(DesignFont::standard());
    setCentralWidget(client);

    frame6_ = place(blueFrame(QStringLiteral("Offered Pokémon"), client), "Frame6",
        Twips::rect(2520, 3360, 3135, 1815), false);
    id_ = place(new QLineEdit(frame6_), "id", Twips::rect(1200, 1320, 1815, 285), false);
    // Limits the length only; letters still pass, and idText() returns the text as typed.
    id_->setMaxLength(5);
    id_->setAlignment(Qt::AlignCenter);
    combo3_ = place(list(GameList::items(), frame6_, listStyle), "Combo3",
        Twips::rect(1200, 840, 1815, 315), false);
    combo2_ = place(list(GameList::species(), frame6_, listStyle), "Combo2",
        Twips::rect(1200, 360, 1815, 315), false);
    label5_ = place(label(QStringLiteral("ID No."), frame6_), "Label5",
        Twips::rect(120, 1320, 615, 255), false);
    label4_ = place(label(QStringLiteral("Hold Item:"), frame6_), "Label4",
        Twips::rect(120, 840, 1095, 255), false);
    label3_ = place(label(QStringLiteral("Species:"), frame6_), "Label3",
        Twips::rect(120, 360, 975, 255), false);

    frame5_ = place(blueFrame(QStringLiteral("Your Pokémon"), client), "Frame5",
        Twips::rect(2520, 2280, 3135, 855), false);
    combo1_ = place(list(GameList::species(), frame5_, listStyle), "Combo1",
        Twips::rect(1200, 360, 1815, 315), false);
    label2_ = place(label(QStringLiteral("Species:"), frame5_), "Label2",
        Twips::rect(120, 360, 975, 255), false);

    frame4_ = place(blueFrame(QStringLiteral("Loaded ROM"), client), "Frame4",
        Twips::rect(240, 3000, 2055, 615), false);
    // Enabled itself, but in effect disabled with its frame; it comes on when enableEditing()
    // enables Frame4.
    header_ = place(label(QString(), frame4_), "header", Twips::rect(120, 240, 1455, 255), true);

    frame3_ = place(blueFrame(QStringLiteral("In-Game Location"), client), "Frame3",
        Twips::rect(240, 3840, 2055, 615), false);
    location_
        = place(label(QString(), frame3_), "location", Twips::rect(120, 240, 1815, 255), true);

    option4_ = place(new QRadioButton(QStringLiteral("Trade 4"), client), "Option4",
        Twips::rect(4440, 1800, 975, 255), false);
    option3_ = place(new QRadioButton(QStringLiteral("Trade 3"), client), "Option3",
        Twips::rect(3120, 1800, 855, 255), false);
    option2_ = place(new QRadioButton(QStringLiteral("Trade 2"), client), "Option2",
        Twips::rect(1680, 1800, 855, 255), false);
    option1_ = place(new QRadioButton(QStringLiteral("Trade 1"), client), "Option1",
        Twips::rect(360, 1800, 855, 255), false);

    auto* frame1 = place(new QGroupBox(client), "Frame1", Twips::rect(120, 5280, 5535, 615), true);
    place(label(QStringLiteral("An unofficial fan tool"), frame1), "Label1",
        Twips::rect(1920, 240, 1695, 255), true);

    // Frame2 and Frame7 lie around widgets that are their siblings, not their children, so
    // enabling or moving a frame does not carry those along.
    frame2_ = place(blueFrame(QStringLiteral("Select a Trade"), client), "Frame2",
        Twips::rect(120, 1560, 5535, 615), false);
    frame7_ = place(blueFrame(QStringLiteral("Details"), client), "Frame7",
        Twips::rect(120, 2520, 2295, 2295), false);

    auto* image1 = place(new QLabel(client), "Image1", Twips::rect(0, 0, 5775, 1455), true);
    image1->setPixmap(ArtResources::banner());
    image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The options share the window as parent, apart from every other option
    // button, so they form one group; none is checked until the user picks one.
    options_ = new QButtonGroup(this);
    options_->setExclusive(true);
    // The ids are the trade numbers given to selectTrade(), and eventFilter() relies on them
    // running from 1 to 4 without a gap.
    options_->addButton(option1_, 1);
    options_->addButton(option2_, 2);
    options_->addButton(option3_, 3);
    options_->addButton(option4_, 4);
    // On becoming checked only, by mouse or by the arrow keys; clicking the
    // option already checked changes nothing and so keeps unsaved edits.
    connect(options_, &QButtonGroup::idToggled, this, [this](int trade, bool checked) {
        // Switching from trade 1 to 3 toggles both buttons and signals twice; the test lets only
        // the newly checked one through.
        if (checked)
            editor_.selectTrade(trade);
    });

    for (QRadioButton* option : { option1_, option2_, option3_, option4_ })
        option->installEventFilter(this);

    // The controls were made topmost first, not in reading order, so the way of the Tab key is set
    // from the options through the lists to the ID.
    setTabOrder(option1_, option2_);
    setTabOrder(option2_, option3_);
    setTabOrder(option3_, option4_);
    setTabOrder(option4_, combo1_);
    setTabOrder(combo1_, combo2_);
    setTabOrder(combo2_, combo3_);
    setTabOrder(combo3_, id_);
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    // As in any option group, the arrow keys step through the options and
    // wrap around. Qt alone finds nothing above or below a row of options and
    // stops at either end.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        int step = 0;
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Up)
            step = -1;
        else if (key->key() == Qt::Key_Right || key->key() == Qt::Key_Down)
            step = 1;
        if (step != 0 && key->modifiers() == Qt::NoModifier) {
            const int current = options_->id(static_cast<QAbstractButton*>(watched));
            // Counts from 0 for the wrap and from 1 again after it. The added 4 keeps the
            // remainder from going negative: left from trade 1 gives (0 - 1 + 4) % 4 + 1 = 4,
            // right from trade 4 gives (3 + 1 + 4) % 4 + 1 = 1.
            QAbstractButton* next = options_->button((current - 1 + step + 4) % 4 + 1);
            next->setFocus(Qt::TabFocusReason);
            // Checking the button emits idToggled, so the arrow key also selects the trade.
            next->setChecked(true);
            // Consumed here, or the button would go on to handle the same key itself.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::buildMenus()
{
    mnuFile_ = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile_->setObjectName(QStringLiteral("mnuFile"));
    mnuOpen_ = mnuFile_->addAction(QStringLiteral("Open ROM..."));
    mnuOpen_->setObjectName(QStringLiteral("mnuOpen"));
    mnuOpen_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuSave_ = mnuFile_->addAction(QStringLiteral("Save ROM"));
    mnuSave_->setObjectName(QStringLiteral("mnuSave"));
    mnuSave_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuSave_->setEnabled(false);
    mnuFile_->addSeparator()->setObjectName(QStringLiteral("mnuBreak"));
    mnuQuit_ = mnuFile_->addAction(QStringLiteral("Quit"));
    mnuQuit_->setObjectName(QStringLiteral("mnuQuit"));
    mnuQuit_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    mnuHelp_ = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp_->setObjectName(QStringLiteral("mnuHelp"));
    mnuAbout_ = mnuHelp_->addAction(QStringLiteral("About"));
    mnuAbout_->setObjectName(QStringLiteral("mnuAbout"));

    connect(mnuOpen_, &QAction::triggered, this, &Form1::openRom);
    connect(mnuSave_, &QAction::triggered, this, [this] { editor_.saveRom(); });
    connect(mnuQuit_, &QAction::triggered, this, &QWidget::close);
    connect(mnuAbout_, &QAction::triggered, this, &Form1::showAbout);
}

void Form1::openRom()
{
    // A new dialog object for every request, so that the dialog never starts
    // from a path an earlier one remembered.
    clsCommonDialog dialog;
    const qint32 flags = 0x1804;
    const QString path
        = dialog.ShowOpen(this, QStringLiteral("Open Pokémon Diamond or Pearl ROM..."), QString(),
            QStringLiteral("NDS ROMs (*.nds)|*.nds"), flags);
    // The editor gets the path as bytes in the file system's encoding, which encodeName() gives.
    // An empty path is passed on as well.
    editor_.openRom(QFile::encodeName(path).toStdString());
}

void Form1::showAbout()
{
    // No owner and no modal loop: both windows stay usable side by side, and
    // the About window outlives this one.
    if (!about_)
        about_ = new Form2;
    about_->show();
    // show() does nothing for a window that is already visible, so it is also brought to the front
    // and given the focus.
    about_->raise();
    about_->activateWindow();
}

QComboBox* Form1::combo(TradeList list) const
{
    switch (list) {
    case TradeList::RequestedSpecies:
        return combo1_;
    case TradeList::OfferedSpecies:
        return combo2_;
    case TradeList::HeldItem:
        return combo3_;
    }
    // Reached only by a value outside the three lists; callers use the result without testing it,
    // so it must not be null.
    return combo1_;
}

void Form1::showMessage(const std::string& text, MessageIcon icon, const std::string& title)
{
    presenter_->present(this, QString::fromStdString(text), icon,
        QString::fromStdString(title.empty() ? std::string(kApplicationTitle) : title));
}

void Form1::showGameName(const std::string& name)
{
    header_->setText(QString::fromStdString(name));
}

void Form1::showPlaceName(const std::string& name)
{
    location_->setText(QString::fromStdString(name));
}

void Form1::selectListRow(TradeList list, int row) { combo(list)->setCurrentIndex(row); }

// -1 when no row is selected, the same value selectListRow() takes to clear the list.
int Form1::selectedListRow(TradeList list) const { return combo(list)->currentIndex(); }

void Form1::showSelectedTrade(std::optional<int> trade)
{
    // Shown, not chosen: no option may start a select of its own here.
    const QSignalBlocker blocker(options_);
    for (QAbstractButton* option : options_->buttons()) {
        const QSignalBlocker optionBlocker(option);
        if (!trade) {
            // An exclusive group refuses to uncheck its checked button, so the rule is lifted for
            // the moment of unchecking.
            options_->setExclusive(false);
            option->setChecked(false);
            options_->setExclusive(true);
        } else if (options_->id(option) == *trade) {
            option->setChecked(true);
        }
    }
}

void Form1::setIdText(const std::string& text) { id_->setText(QString::fromStdString(text)); }

std::string Form1::idText() const { return id_->text().toStdString(); }

// Enabling a frame does not enable children that were disabled on their own, so each of them needs
// its own call. A control placed as disabled has to be added here too, or it stays off.
void Form1::enableEditing()
{
    // Exactly the controls disabled at start, in this order.
    option1_->setEnabled(true);
    option2_->setEnabled(true);
    option3_->setEnabled(true);
    option4_->setEnabled(true);
    frame2_->setEnabled(true);
    frame3_->setEnabled(true);
    frame4_->setEnabled(true);
    frame5_->setEnabled(true);
    frame6_->setEnabled(true);
    combo1_->setEnabled(true);
    combo2_->setEnabled(true);
    combo3_->setEnabled(true);
    mnuSave_->setEnabled(true);
    label2_->setEnabled(true);
    label3_->setEnabled(true);
    label4_->setEnabled(true);
    frame7_->setEnabled(true);
    label5_->setEnabled(true);
    id_->setEnabled(true);
}

} // namespace quendle
