#pragma once

// ours
#include "TradeEditor.h"
#include "TradeView.h"

// Qt
#include <QMainWindow>
#include <QPointer>

// std
#include <array>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;

namespace quendle {

class AboutWindow;
class AllTradesList;
class ColouredFrame;
class FileChooser;
class GameListModel;
class MessagePresenter;

// The editor's main window: a fixed layout of frames, trade options, lists and
// the ID box, and for a game of more than four trades a list of them all. It
// binds the controls to the editing model and starts its commands; the model
// holds every rule.
class MainWindow : public QMainWindow, public TradeView {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 385;
    static constexpr int kClientHeight = 398;

    // `presenter` shows the message boxes and `chooser` the open dialog;
    // neither is owned, and null means the real QMessageBox and QFileDialog.
    // `files` is where ROMs are read and written; null means the system's.
    explicit MainWindow(MessagePresenter* presenter = nullptr, FileChooser* chooser = nullptr,
        FileSystem* files = nullptr);
    ~MainWindow() override;

    // Open ROM with `path` as the chosen file, as from the command line or a
    // drop: the same question about unsaved edits, checks and messages.
    void openRomFile(const QString& path);

    // TradeView
    void showMessage(const std::string& text, MessageIcon icon, const std::string& title) override;
    void showGameName(const std::string& name) override;
    void showPlaceName(const std::string& name) override;
    void showSelectedTrade(std::optional<int> trade) override;
    void selectListRow(TradeList list, int row) override;
    int selectedListRow(TradeList list) const override;
    void setIdText(const std::string& text) override;
    std::string idText() const override;
    void enableEditing() override;
    void showTrades(const std::vector<std::string>& places, GameFamily family) override;
    OutsideChangeAnswer askAboutOutsideChange(const std::string& text) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void openRom();
    void chooseTrade(int trade);
    void saveRom();
    void saveRomAs();
    void saveRomAsPatch();
    void showAbout();
    void showDetails();
    // Before the shown trade is left: true when it may be, after saving or
    // discarding as the user said; false when the user cancelled or the
    // save failed. Asks only while there are unsaved edits.
    bool settleUnsavedEdits();
    void updateModifiedMark();
    // The ROM in use by its file name, else the program alone.
    void showRomInTitle();
    // Takes a drag that carries one .nds file, handing its path on drop.
    bool takeRomDrag(QDropEvent* event);
    QComboBox* listFor(TradeList list) const;
    // The held item list of a family's games, made when first needed.
    GameListModel* itemsOf(GameFamily family);
    // The height the location label needs for `text` at its width, and the
    // text with the line broken before the mark that sets the trade apart.
    int placeHeight(const QString& text) const;
    QString placeLines(const QString& text) const;

    std::unique_ptr<MessagePresenter> ownPresenter_;
    MessagePresenter* presenter_ = nullptr;
    FileChooser* chooser_ = nullptr;

    QRadioButton* tradeOption1_ = nullptr;
    QRadioButton* tradeOption2_ = nullptr;
    QRadioButton* tradeOption3_ = nullptr;
    QRadioButton* tradeOption4_ = nullptr;
    QButtonGroup* tradeOptions_ = nullptr;
    ColouredFrame* tradeFrame_ = nullptr;
    ColouredFrame* placeFrame_ = nullptr;
    ColouredFrame* romFrame_ = nullptr;
    ColouredFrame* requestedFrame_ = nullptr;
    ColouredFrame* offeredFrame_ = nullptr;
    ColouredFrame* detailsFrame_ = nullptr;
    QComboBox* requestedSpecies_ = nullptr;
    QComboBox* offeredSpecies_ = nullptr;
    QComboBox* heldItem_ = nullptr;
    QLabel* requestedSpeciesLabel_ = nullptr;
    QLabel* offeredSpeciesLabel_ = nullptr;
    QLabel* heldItemLabel_ = nullptr;
    QLabel* idNumberLabel_ = nullptr;
    QLabel* gameName_ = nullptr;
    QLabel* placeName_ = nullptr;
    QLineEdit* idNumber_ = nullptr;
    // Only for a ROM with more trades than the options hold.
    AllTradesList* allTrades_ = nullptr;
    QLabel* allTradesLabel_ = nullptr;
    std::array<GameListModel*, 3> itemModels_ {};

    QMenu* fileMenu_ = nullptr;
    QAction* openAction_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* saveAsAction_ = nullptr;
    QAction* savePatchAction_ = nullptr;
    QAction* dialogueAction_ = nullptr;
    QAction* quitAction_ = nullptr;
    QMenu* tradeMenu_ = nullptr;
    QAction* detailsAction_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QAction* aboutAction_ = nullptr;

    // The About window is not owned: it outlives this window when left open.
    QPointer<AboutWindow> about_;

    // Last, so that it is made after the controls it reports to.
    TradeEditor editor_;
};

} // namespace quendle
