#pragma once

// ours
#include "TradeEditor.h"
#include "TradeView.h"

// Qt
#include <QMainWindow>
#include <QPointer>

// std
#include <memory>

class QAction;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;

namespace quendle {

class ColouredFrame;
class Form2;
class MessagePresenter;

// The editor's main window: a fixed design of frames, trade options, lists and
// the ID box. It binds the controls to the editing model and starts its
// commands; the model holds every rule.
class Form1 : public QMainWindow, public TradeView {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 385;
    static constexpr int kClientHeight = 398;

    // `presenter` shows the message boxes and is not owned; null means real
    // QMessageBox boxes. `files` is where ROMs are read and written; null
    // means the system's.
    explicit Form1(MessagePresenter* presenter = nullptr, FileSystem* files = nullptr);
    ~Form1() override;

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void openRom();
    void showAbout();
    QComboBox* combo(TradeList list) const;

    std::unique_ptr<MessagePresenter> ownPresenter_;
    MessagePresenter* presenter_ = nullptr;

    QRadioButton* option1_ = nullptr;
    QRadioButton* option2_ = nullptr;
    QRadioButton* option3_ = nullptr;
    QRadioButton* option4_ = nullptr;
    QButtonGroup* options_ = nullptr;
    ColouredFrame* frame2_ = nullptr;
    ColouredFrame* frame3_ = nullptr;
    ColouredFrame* frame4_ = nullptr;
    ColouredFrame* frame5_ = nullptr;
    ColouredFrame* frame6_ = nullptr;
    ColouredFrame* frame7_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QComboBox* combo2_ = nullptr;
    QComboBox* combo3_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    QLabel* label4_ = nullptr;
    QLabel* label5_ = nullptr;
    QLabel* header_ = nullptr;
    QLabel* location_ = nullptr;
    QLineEdit* id_ = nullptr;

    QMenu* mnuFile_ = nullptr;
    QAction* mnuOpen_ = nullptr;
    QAction* mnuSave_ = nullptr;
    QAction* mnuQuit_ = nullptr;
    QMenu* mnuHelp_ = nullptr;
    QAction* mnuAbout_ = nullptr;

    // The About window is not owned: it outlives this window when left open.
    QPointer<Form2> about_;

    // Last, so that it is made after the controls it reports to.
    TradeEditor editor_;
};

} // namespace quendle
