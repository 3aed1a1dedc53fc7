// ours
#include "MainWindow.h"
#include "AboutWindow.h"
#include "AllTradesList.h"
#include "ArtResources.h"
#include "ColouredFrame.h"
#include "DetailsDialog.h"
#include "DropDownList.h"
#include "DropDownStyle.h"
#include "FileDialog.h"
#include "GameList.h"
#include "GameListModel.h"
#include "IdNumber.h"
#include "QMessageBoxPresenter.h"
#include "Twips.h"
#include "WindowFont.h"

// Qt
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QUrl>

// std
#include <algorithm>

namespace quendle {

namespace {

    const QColor kCaptionBlue(0, 0, 255);

    // The window lists its controls topmost first, so each new control goes
    // below the siblings made before it.
    template <typename Widget>
    Widget* place(Widget* widget, const char* name, const QRect& geometry, bool enabled)
    {
        widget->setObjectName(QString::fromLatin1(name));
        widget->setGeometry(geometry);
        widget->setEnabled(enabled);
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

    // Moves controls drawn over a frame into it, where screen readers look for
    // what a frame holds, at the same places on screen. Each goes over those
    // moved before it, and is read after them.
    void groupInFrame(QGroupBox* frame, std::initializer_list<QWidget*> members)
    {
        for (QWidget* member : members) {
            const QRect onScreen = member->geometry();
            member->setParent(frame);
            member->setGeometry(onScreen.translated(-frame->pos()));
            // Unnamed, a frame in a frame would be read by the outer caption.
            if (auto* inner = qobject_cast<QGroupBox*>(member))
                inner->setAccessibleName(inner->title());
        }
    }

    // The layout's boxes of the game's name and the trade's place, in their
    // frames; a name that needs more room takes the place's width.
    const QRect kHeaderBox = Twips::rect(120, 240, 1455, 255);
    const QRect kPlaceBox = Twips::rect(120, 240, 1815, 255);
    const QRect kPlaceFrame = Twips::rect(240, 3840, 2055, 615);

    QComboBox* list(GameListModel* rows, QWidget* parent, QStyle* style)
    {
        auto* combo = new DropDownList(style, parent);
        combo->setMaxVisibleItems(8);
        combo->setModel(rows);
        combo->setCurrentIndex(-1);
        return combo;
    }

} // namespace

MainWindow::MainWindow(MessagePresenter* presenter, FileChooser* chooser, FileSystem* files)
    : presenter_(presenter)
    , chooser_(chooser)
    , editor_(*this, files ? *files : PosixFileSystem::instance())
{
    if (!presenter_) {
        ownPresenter_ = std::make_unique<QMessageBoxPresenter>();
        presenter_ = ownPresenter_.get();
    }

    setObjectName(QStringLiteral("Form1"));
    // The mark shows only while there are unsaved edits.
    showRomInTitle();
    setWindowIcon(ArtResources::programIcon());
    // Sizable, with a minimize button and a close box but no maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    buildMenus();
    buildControls();
    setAcceptDrops(true);
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls()
{
    // Fixed: the captions, places and sizes below are the window's look; only
    // the list of all trades is an addition. No layout: every control keeps
    // its place and size whatever the window's.
    auto* client = new QWidget(this);
    // Made after the client area, so that it goes after the lists using it.
    auto* listStyle = new DropDownStyle;
    listStyle->setParent(this);
    client->setFont(WindowFont::installed());
    setCentralWidget(client);
    // Both species lists show the one model.
    auto* species = new GameListModel(GameList::species(), this);
    GameListModel* items = itemsOf(GameFamily::DiamondPearl);

    offeredFrame_ = place(blueFrame(QStringLiteral("Offered Pokémon"), client), "Frame6",
        Twips::rect(2520, 3360, 3135, 1815), false);
    idNumber_
        = place(new QLineEdit(offeredFrame_), "id", Twips::rect(1200, 1320, 1815, 285), false);
    idNumber_->setMaxLength(5);
    idNumber_->setAlignment(Qt::AlignCenter);
    heldItem_ = place(
        list(items, offeredFrame_, listStyle), "Combo3", Twips::rect(1200, 840, 1815, 315), false);
    offeredSpecies_ = place(list(species, offeredFrame_, listStyle), "Combo2",
        Twips::rect(1200, 360, 1815, 315), false);
    idNumberLabel_ = place(label(QStringLiteral("ID No."), offeredFrame_), "Label5",
        Twips::rect(120, 1320, 615, 255), false);
    heldItemLabel_ = place(label(QStringLiteral("Hold Item:"), offeredFrame_), "Label4",
        Twips::rect(120, 840, 1095, 255), false);
    offeredSpeciesLabel_ = place(label(QStringLiteral("Species:"), offeredFrame_), "Label3",
        Twips::rect(120, 360, 975, 255), false);

    requestedFrame_ = place(blueFrame(QStringLiteral("Your Pokémon"), client), "Frame5",
        Twips::rect(2520, 2280, 3135, 855), false);
    requestedSpecies_ = place(list(species, requestedFrame_, listStyle), "Combo1",
        Twips::rect(1200, 360, 1815, 315), false);
    requestedSpeciesLabel_ = place(label(QStringLiteral("Species:"), requestedFrame_), "Label2",
        Twips::rect(120, 360, 975, 255), false);

    romFrame_ = place(blueFrame(QStringLiteral("Loaded ROM"), client), "Frame4",
        Twips::rect(240, 3000, 2055, 615), false);
    gameName_
        = place(label(QString(), romFrame_), "header", Twips::rect(120, 240, 1455, 255), true);

    placeFrame_ = place(blueFrame(QStringLiteral("In-Game Location"), client), "Frame3",
        Twips::rect(240, 3840, 2055, 615), false);
    placeName_
        = place(label(QString(), placeFrame_), "location", Twips::rect(120, 240, 1815, 255), true);

    tradeOption4_ = place(new QRadioButton(QStringLiteral("Trade 4"), client), "Option4",
        Twips::rect(4440, 1800, 975, 255), false);
    tradeOption3_ = place(new QRadioButton(QStringLiteral("Trade 3"), client), "Option3",
        Twips::rect(3120, 1800, 855, 255), false);
    tradeOption2_ = place(new QRadioButton(QStringLiteral("Trade 2"), client), "Option2",
        Twips::rect(1680, 1800, 855, 255), false);
    tradeOption1_ = place(new QRadioButton(QStringLiteral("Trade 1"), client), "Option1",
        Twips::rect(360, 1800, 855, 255), false);

    auto* noticeFrame
        = place(new QGroupBox(client), "Frame1", Twips::rect(120, 5280, 5535, 615), true);
    place(label(QStringLiteral("An unofficial fan tool"), noticeFrame), "Label1",
        Twips::rect(1920, 240, 1695, 255), true);

    // Below Details, where the layout leaves room: every trade of a ROM that
    // has more than the four options, read right after them.
    allTrades_ = place(new AllTradesList(listStyle, client), "TradeList",
        Twips::rect(1080, 4875, 1335, 315), false);
    allTrades_->setAccessibleName(QStringLiteral("All trades"));
    allTrades_->hide();
    allTradesLabel_ = place(label(QStringLiteral("All trades:"), client), "TradeListLabel",
        Twips::rect(120, 4905, 900, 255), false);
    allTradesLabel_->hide();

    tradeFrame_ = place(blueFrame(QStringLiteral("Select a Trade"), client), "Frame2",
        Twips::rect(120, 1560, 5535, 615), false);
    detailsFrame_ = place(blueFrame(QStringLiteral("Details"), client), "Frame7",
        Twips::rect(120, 2520, 2295, 2295), false);

    auto* banner = place(new QLabel(client), "Image1", Twips::rect(0, 0, 5775, 1455), true);
    banner->setPixmap(ArtResources::banner(devicePixelRatioF()));
    banner->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    banner->setAccessibleName(
        QStringLiteral("Quendle, trade editor for the Sinnoh and Johto games"));

    groupInFrame(tradeFrame_, { tradeOption1_, tradeOption2_, tradeOption3_, tradeOption4_ });
    groupInFrame(detailsFrame_, { romFrame_, placeFrame_ });

    // Screen readers announce each control with the label beside it; without
    // a buddy the ID box would take its frame's caption as its name.
    requestedSpeciesLabel_->setBuddy(requestedSpecies_);
    offeredSpeciesLabel_->setBuddy(offeredSpecies_);
    heldItemLabel_->setBuddy(heldItem_);
    idNumberLabel_->setBuddy(idNumber_);
    allTradesLabel_->setBuddy(allTrades_);

    // The options form one group, apart from every other option button; none
    // is checked until the user picks one.
    tradeOptions_ = new QButtonGroup(this);
    tradeOptions_->setExclusive(true);
    tradeOptions_->addButton(tradeOption1_, 1);
    tradeOptions_->addButton(tradeOption2_, 2);
    tradeOptions_->addButton(tradeOption3_, 3);
    tradeOptions_->addButton(tradeOption4_, 4);
    // On becoming checked only, by mouse or by the arrow keys; clicking the
    // option already checked changes nothing and so keeps unsaved edits.
    connect(tradeOptions_, &QButtonGroup::idToggled, this, [this](int trade, bool checked) {
        if (checked)
            chooseTrade(trade);
    });
    // On a change only, by mouse, wheel or arrow keys: the row already
    // chosen changes nothing.
    connect(allTrades_, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (row >= 0)
            chooseTrade(row + 1);
    });
    for (QComboBox* list : { requestedSpecies_, offeredSpecies_, heldItem_ })
        connect(list, &QComboBox::currentIndexChanged, this, &MainWindow::updateModifiedMark);
    connect(idNumber_, &QLineEdit::textChanged, this, &MainWindow::updateModifiedMark);
    // A ROM dropped on the ID box opens like one dropped anywhere else;
    // dropped text still goes into the box.
    idNumber_->installEventFilter(this);

    for (QRadioButton* option : { tradeOption1_, tradeOption2_, tradeOption3_, tradeOption4_ })
        option->installEventFilter(this);

    setTabOrder(tradeOption1_, tradeOption2_);
    setTabOrder(tradeOption2_, tradeOption3_);
    setTabOrder(tradeOption3_, tradeOption4_);
    setTabOrder(tradeOption4_, allTrades_);
    setTabOrder(allTrades_, requestedSpecies_);
    setTabOrder(requestedSpecies_, offeredSpecies_);
    setTabOrder(offeredSpecies_, heldItem_);
    setTabOrder(heldItem_, idNumber_);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == idNumber_) {
        const QEvent::Type type = event->type();
        if ((type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)
            && takeRomDrag(static_cast<QDropEvent*>(event)))
            return true;
        return QMainWindow::eventFilter(watched, event);
    }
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
            const int current = tradeOptions_->id(static_cast<QAbstractButton*>(watched));
            QAbstractButton* next = tradeOptions_->button((current - 1 + step + 4) % 4 + 1);
            // The focus follows only a change that went ahead: after a
            // cancelled question it stays on the trade still shown, even once
            // the window manager hands the focus back after the box.
            next->setChecked(true);
            if (next->isChecked())
                next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::buildMenus()
{
    // Fixed: File (Open ROM..., Save ROM, Quit) and Help (About); the other
    // items and the Trade menu are additions.
    fileMenu_ = menuBar()->addMenu(QStringLiteral("&File"));
    fileMenu_->setObjectName(QStringLiteral("mnuFile"));
    openAction_ = fileMenu_->addAction(QStringLiteral("Open ROM..."));
    openAction_->setObjectName(QStringLiteral("mnuOpen"));
    openAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    saveAction_ = fileMenu_->addAction(QStringLiteral("Save ROM"));
    saveAction_->setObjectName(QStringLiteral("mnuSave"));
    saveAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    saveAction_->setEnabled(false);
    saveAsAction_ = fileMenu_->addAction(QStringLiteral("Save As..."));
    saveAsAction_->setObjectName(QStringLiteral("mnuSaveAs"));
    saveAsAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    saveAsAction_->setEnabled(false);
    savePatchAction_ = fileMenu_->addAction(QStringLiteral("Save as Patch..."));
    savePatchAction_->setObjectName(QStringLiteral("mnuSavePatch"));
    savePatchAction_->setEnabled(false);
    fileMenu_->addSeparator()->setObjectName(QStringLiteral("mnuBreak"));
    quitAction_ = fileMenu_->addAction(QStringLiteral("Quit"));
    quitAction_->setObjectName(QStringLiteral("mnuQuit"));
    quitAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    tradeMenu_ = menuBar()->addMenu(QStringLiteral("&Trade"));
    tradeMenu_->setObjectName(QStringLiteral("mnuTrade"));
    detailsAction_ = tradeMenu_->addAction(QStringLiteral("Details..."));
    detailsAction_->setObjectName(QStringLiteral("mnuDetails"));
    detailsAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    detailsAction_->setEnabled(false);
    // On by default: a species change keeps the trader's words in step.
    dialogueAction_ = tradeMenu_->addAction(QStringLiteral("Also change what the trader says"));
    dialogueAction_->setObjectName(QStringLiteral("mnuDialogue"));
    dialogueAction_->setCheckable(true);
    dialogueAction_->setChecked(true);

    helpMenu_ = menuBar()->addMenu(QStringLiteral("&Help"));
    helpMenu_->setObjectName(QStringLiteral("mnuHelp"));
    aboutAction_ = helpMenu_->addAction(QStringLiteral("About"));
    aboutAction_->setObjectName(QStringLiteral("mnuAbout"));

    connect(openAction_, &QAction::triggered, this, &MainWindow::openRom);
    connect(saveAction_, &QAction::triggered, this, &MainWindow::saveRom);
    connect(saveAsAction_, &QAction::triggered, this, &MainWindow::saveRomAs);
    connect(savePatchAction_, &QAction::triggered, this, &MainWindow::saveRomAsPatch);
    connect(dialogueAction_, &QAction::toggled, this, [this](bool on) { editor_.setDialogue(on); });
    connect(quitAction_, &QAction::triggered, this, &QWidget::close);
    connect(aboutAction_, &QAction::triggered, this, &MainWindow::showAbout);
    connect(detailsAction_, &QAction::triggered, this, &MainWindow::showDetails);
}

void MainWindow::showDetails()
{
    // Shininess depends on the ID being typed, not only on the one read.
    const auto id = IdNumber::toFieldValue(idText()).value_or(
        static_cast<std::uint16_t>(editor_.tradeIdValue()));
    DetailsDialog::edit(editor_, id, *this, this);
    updateModifiedMark();
}

void MainWindow::openRom()
{
    // A new dialog object for every request, so that the dialog never starts
    // from a path an earlier one remembered.
    FileDialog dialog(chooser_);
    // Fixed: the caption names Diamond and Pearl, whichever game is opened.
    const qint32 flags = 0x1804;
    const QString path
        = dialog.showOpen(this, QStringLiteral("Open Pokémon Diamond or Pearl ROM..."), QString(),
            QStringLiteral("NDS ROMs (*.nds)|*.nds"), flags);
    if (path.isEmpty()) {
        editor_.openRom(std::string());
        updateModifiedMark();
        return;
    }
    openRomFile(path);
}

void MainWindow::saveRomAs()
{
    FileDialog dialog(chooser_);
    // Starts beside the ROM in use, with its name.
    const QFileInfo current(QFile::decodeName(editor_.activeRomPath().c_str()));
    const QString path = dialog.showSaveNew(this, QStringLiteral("Save ROM As..."),
        current.fileName(), current.absolutePath(), QStringLiteral("NDS ROMs (*.nds)|*.nds"),
        QStringLiteral("nds"));
    if (path.isEmpty())
        return;
    editor_.saveRomAs(QFile::encodeName(path).toStdString());
    showRomInTitle();
    updateModifiedMark();
}

void MainWindow::saveRomAsPatch()
{
    FileDialog dialog(chooser_);
    // Beside the ROM in use, named after it.
    const QFileInfo current(QFile::decodeName(editor_.activeRomPath().c_str()));
    const QString path = dialog.showSaveNew(this, QStringLiteral("Save as Patch..."),
        current.completeBaseName() + QStringLiteral(".bps"), current.absolutePath(),
        QStringLiteral("BPS patches (*.bps)|*.bps"), QStringLiteral("bps"));
    if (path.isEmpty())
        return;
    editor_.saveRomAsPatch(QFile::encodeName(path).toStdString());
    updateModifiedMark();
}

void MainWindow::openRomFile(const QString& path)
{
    // Asked once the file is known, so that a cancelled dialog costs nothing.
    if (!settleUnsavedEdits())
        return;
    editor_.openRom(QFile::encodeName(path).toStdString());
    showRomInTitle();
    updateModifiedMark();
}

void MainWindow::showRomInTitle()
{
    const QString application = QStringLiteral("Pokémon Quendle"); // fixed caption
    const std::string& rom = editor_.activeRomPath();
    if (rom.empty()) {
        setWindowTitle(application + QStringLiteral("[*]"));
        return;
    }
    // A "[*]" of the name itself is doubled, so that Qt shows it as it is.
    QString name = QFileInfo(QFile::decodeName(QByteArray::fromStdString(rom))).fileName();
    name.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    setWindowTitle(name + QStringLiteral("[*] \u2014 ") + application);
}

void MainWindow::chooseTrade(int trade)
{
    const std::optional<int> shown = editor_.selectedTrade();
    if (shown && *shown != trade && !settleUnsavedEdits()) {
        // The group or the list has already moved; put both back, with the
        // focus if the user moved it to an option, and reload nothing. The
        // list keeps the focus it has.
        const bool optionFocused = tradeOptions_->buttons().contains(
            qobject_cast<QAbstractButton*>(QApplication::focusWidget()));
        showSelectedTrade(shown);
        if (optionFocused) {
            if (QAbstractButton* option = tradeOptions_->button(*shown))
                option->setFocus(Qt::OtherFocusReason);
            else
                allTrades_->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    editor_.selectTrade(trade);
    // The options and the list show what the model holds, even when it
    // took no trade.
    showSelectedTrade(editor_.selectedTrade());
    updateModifiedMark();
}

void MainWindow::saveRom()
{
    editor_.saveRom();
    updateModifiedMark();
}

bool MainWindow::settleUnsavedEdits()
{
    if (!editor_.hasUnsavedEdits() || !editor_.selectedTrade())
        return true;
    const QString question
        = QStringLiteral("Save the changes to trade %1?").arg(*editor_.selectedTrade());
    const SaveAnswer answer = presenter_->askToSave(this, question,
        QStringLiteral("If you don't save, your changes will be lost."),
        QString::fromLatin1(kApplicationTitle));
    switch (answer) {
    case SaveAnswer::Save: {
        const bool saved = editor_.saveRom();
        updateModifiedMark();
        return saved;
    }
    case SaveAnswer::Discard:
        return true;
    case SaveAnswer::Cancel:
        break;
    }
    return false;
}

void MainWindow::updateModifiedMark() { setWindowModified(editor_.hasUnsavedEdits()); }

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!settleUnsavedEdits()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool MainWindow::takeRomDrag(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return false;
    const QString path = urls.first().toLocalFile();
    if (QFileInfo(path).suffix().compare(QLatin1String("nds"), Qt::CaseInsensitive) != 0)
        return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (event->type() == QEvent::Drop) {
        // Opened once the drop is done: its questions and messages must not
        // keep the file manager's drag waiting.
        QMetaObject::invokeMethod(
            this, [this, path] { openRomFile(path); }, Qt::QueuedConnection);
    }
    return true;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!takeRomDrag(event))
        QMainWindow::dragEnterEvent(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (!takeRomDrag(event))
        QMainWindow::dragMoveEvent(event);
}

void MainWindow::dropEvent(QDropEvent* event)
{
    if (!takeRomDrag(event))
        QMainWindow::dropEvent(event);
}

void MainWindow::showAbout()
{
    // No owner and no modal loop: both windows stay usable side by side, and
    // the About window outlives this one.
    if (!about_)
        about_ = new AboutWindow;
    about_->show();
    about_->raise();
    about_->activateWindow();
}

QComboBox* MainWindow::listFor(TradeList list) const
{
    switch (list) {
    case TradeList::RequestedSpecies:
        return requestedSpecies_;
    case TradeList::OfferedSpecies:
        return offeredSpecies_;
    case TradeList::HeldItem:
        return heldItem_;
    }
    return requestedSpecies_;
}

void MainWindow::showMessage(const std::string& text, MessageIcon icon, const std::string& title)
{
    presenter_->present(this, QString::fromStdString(text), icon,
        QString::fromStdString(title.empty() ? std::string(kApplicationTitle) : title));
}

void MainWindow::showGameName(const std::string& name)
{
    const QString text = QString::fromStdString(name);
    gameName_->setText(text);
    // "Pokémon HeartGold" is a little wider than the layout's box.
    const bool fits = gameName_->fontMetrics().horizontalAdvance(text) <= kHeaderBox.width();
    gameName_->resize(fits ? kHeaderBox.width() : kPlaceBox.width(), kHeaderBox.height());
}

int MainWindow::placeHeight(const QString& text) const
{
    const QFontMetrics metrics = placeName_->fontMetrics();
    const auto needed = [&](const QString& lines) {
        return metrics
            .boundingRect(
                QRect(0, 0, kPlaceBox.width(), 10000), Qt::TextWordWrap | Qt::AlignLeft, lines)
            .height();
    };
    // Every line after the first adds its height to the layout's one line.
    return kPlaceBox.height() + needed(placeLines(text)) - needed(QStringLiteral("X"));
}

QString MainWindow::placeLines(const QString& text) const
{
    if (placeName_->fontMetrics().horizontalAdvance(text) <= kPlaceBox.width())
        return text;
    // "Olivine City" over "(no species check)", not "Olivine City (no" over
    // "species check)".
    QString lines = text;
    const qsizetype mark = lines.lastIndexOf(QLatin1String(" ("));
    if (mark > 0)
        lines[mark] = u'\n';
    return lines;
}

void MainWindow::showPlaceName(const std::string& name)
{
    const QString text = QString::fromStdString(name);
    placeName_->setText(placeLines(text));
    // Read as one line, as the model words it.
    placeName_->setAccessibleName(text);
    // Each line where one line of the layout would be.
    placeName_->resize(kPlaceBox.width(), placeHeight(text));
}

void MainWindow::showTrades(const std::vector<std::string>& places, GameFamily family)
{
    QStringList shown;
    for (const std::string& place : places)
        shown.append(QString::fromStdString(place));
    allTrades_->setTrades(shown);
    const bool more = shown.size() > tradeOptions_->buttons().size();
    allTrades_->setVisible(more);
    allTradesLabel_->setVisible(more);
    if (const std::optional<int> trade = editor_.selectedTrade())
        showSelectedTrade(trade);

    // A place that needs two lines has them in every trade of the game, so
    // that the frame keeps one size while the trades change.
    int height = kPlaceBox.height();
    for (const QString& place : shown)
        height = std::max(height, placeHeight(place));
    placeFrame_->resize(kPlaceFrame.width(), kPlaceFrame.height() + height - kPlaceBox.height());

    GameListModel* items = itemsOf(family);
    if (heldItem_->model() != items) {
        // Shown, not chosen: the model puts the trade's row in next.
        const QSignalBlocker blocker(heldItem_);
        heldItem_->setModel(items);
        heldItem_->setCurrentIndex(-1);
    }
}

GameListModel* MainWindow::itemsOf(GameFamily family)
{
    GameListModel*& items = itemModels_[static_cast<std::size_t>(family)];
    if (!items)
        items = new GameListModel(GameList::items(family), this);
    return items;
}

void MainWindow::selectListRow(TradeList list, int row) { listFor(list)->setCurrentIndex(row); }

int MainWindow::selectedListRow(TradeList list) const { return listFor(list)->currentIndex(); }

void MainWindow::showSelectedTrade(std::optional<int> trade)
{
    detailsAction_->setEnabled(trade.has_value());
    // Shown, not chosen: no option nor the list may start a select of its
    // own here. A trade past the options leaves none of them checked.
    const QSignalBlocker blocker(tradeOptions_);
    QAbstractButton* checked = trade ? tradeOptions_->button(*trade) : nullptr;
    for (QAbstractButton* option : tradeOptions_->buttons()) {
        const QSignalBlocker optionBlocker(option);
        if (!checked) {
            tradeOptions_->setExclusive(false);
            option->setChecked(false);
            tradeOptions_->setExclusive(true);
        } else if (option == checked) {
            option->setChecked(true);
        }
    }
    const QSignalBlocker listBlocker(allTrades_);
    allTrades_->setCurrentIndex(trade && *trade <= allTrades_->count() ? *trade - 1 : -1);
}

OutsideChangeAnswer MainWindow::askAboutOutsideChange(const std::string& text)
{
    return presenter_->askAboutOutsideChange(
        this, QString::fromStdString(text), QString::fromLatin1(kApplicationTitle));
}

void MainWindow::setIdText(const std::string& text)
{
    idNumber_->setText(QString::fromStdString(text));
}

std::string MainWindow::idText() const { return idNumber_->text().toStdString(); }

void MainWindow::enableEditing()
{
    // Exactly the controls disabled at start, in this order.
    tradeOption1_->setEnabled(true);
    tradeOption2_->setEnabled(true);
    tradeOption3_->setEnabled(true);
    tradeOption4_->setEnabled(true);
    tradeFrame_->setEnabled(true);
    placeFrame_->setEnabled(true);
    romFrame_->setEnabled(true);
    requestedFrame_->setEnabled(true);
    offeredFrame_->setEnabled(true);
    requestedSpecies_->setEnabled(true);
    offeredSpecies_->setEnabled(true);
    heldItem_->setEnabled(true);
    saveAction_->setEnabled(true);
    saveAsAction_->setEnabled(true);
    savePatchAction_->setEnabled(true);
    requestedSpeciesLabel_->setEnabled(true);
    offeredSpeciesLabel_->setEnabled(true);
    heldItemLabel_->setEnabled(true);
    detailsFrame_->setEnabled(true);
    idNumberLabel_->setEnabled(true);
    idNumber_->setEnabled(true);
    allTradesLabel_->setEnabled(true);
    allTrades_->setEnabled(true);
}

} // namespace quendle
