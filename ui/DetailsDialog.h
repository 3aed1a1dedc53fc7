#pragma once

// ours
#include "MessageSink.h"
#include "TradeNames.h"
#include "TradeRecord.h"

// Qt
#include <QDialog>
#include <QString>

// std
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace quendle {

class TradeEditor;

// The whole record of the shown trade and its two names, beyond the four
// fields of the main window. It only shows and collects values: the model
// judges them when they are kept and again when they are saved.
class DetailsDialog : public QDialog {
    Q_OBJECT
public:
    // The trade's names as the dialog needs them.
    struct Names {
        bool available = false;
        // Why not, when they are not available.
        QString problem;
        // What the fields start with: the unsaved edits, else as read.
        std::string nickname;
        std::string trainerName;
        // As the file holds them.
        std::string storedNickname;
        std::string storedTrainerName;
        std::size_t nicknameLimit = 0;
        std::size_t trainerNameLimit = 0;
        // The game's rules for them; none when the names are not available.
        const TradeNames* rules = nullptr;
        // Which of the eight names they are, for the core's rules.
        std::size_t nicknameIndex = 0;
        std::size_t trainerNameIndex = 4;
    };

    using Run = std::function<int(DetailsDialog&)>;

    // `shown` is the record with its unsaved edits; fields outside `known`
    // could not be read and are shown disabled and empty. `publicId` is the
    // ID the main window shows, which the shininess depends on.
    DetailsDialog(const TradeRecord& shown, const std::set<RecordField>& known,
        std::uint16_t publicId, const Names& names, QWidget* parent = nullptr);

    // The shown record with the user's changes.
    TradeRecord values() const;
    // The fields whose value the user changed.
    std::set<RecordField> changedFields() const;
    std::string nickname() const;
    std::string trainerName() const;
    bool namesAvailable() const { return names_.available; }

    // The whole command for the selected trade of `editor`: reads the names,
    // runs the dialog (`run` empty: exec()) and on OK keeps everything as
    // unsaved edits. A refusal by the model is shown through `messages` and
    // leaves the edits as they were. True only when the model took the
    // dialog's values; false on Cancel, a refusal or no selected trade.
    static bool edit(TradeEditor& editor, std::uint16_t publicId, MessageSink& messages,
        QWidget* parent, const Run& run = {});

public slots:
    void accept() override;

private:
    QSpinBox* addSpinBox(RecordField field, const char* name);
    void fillCombo(QComboBox* combo, RecordField field);
    std::optional<std::uint32_t> shownValue(RecordField field) const;
    std::uint32_t personalityValue() const;
    std::uint16_t secretIdValue() const;
    void showPersonality();
    void pickNature(int nature);
    void pickShininess(bool shiny);
    void showCapacity();

    TradeRecord shown_;
    std::set<RecordField> known_;
    std::uint16_t publicId_;
    Names names_;

    std::map<RecordField, QSpinBox*> spinBoxes_;
    std::map<RecordField, QComboBox*> combos_;
    // What each field's control showed at first: nothing for a value kept
    // as stored because the control cannot show it.
    std::map<RecordField, std::optional<std::uint32_t>> initial_;

    QDoubleSpinBox* personality_ = nullptr;
    QLabel* natureName_ = nullptr;
    QLabel* shinyMark_ = nullptr;
    QComboBox* nature_ = nullptr;
    QCheckBox* shiny_ = nullptr;
    QLabel* personalityNote_ = nullptr;
    QLineEdit* nickname_ = nullptr;
    QLineEdit* trainerName_ = nullptr;
    QLabel* nicknameLeft_ = nullptr;
    QLabel* trainerNameLeft_ = nullptr;
    QLabel* namesNote_ = nullptr;
    // What OK asks of the model before the dialog may close.
    std::function<std::optional<std::string>(DetailsDialog&)> check_;
    bool kept_ = false;
};

} // namespace quendle
