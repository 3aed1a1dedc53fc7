// ours
#include "DetailsDialog.h"
#include "GameList.h"
#include "Language.h"
#include "Personality.h"
#include "TextCodec.h"
#include "TradeEditor.h"

// Qt
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>

// std
#include <algorithm>
#include <cctype>
#include <climits>

namespace quendle {

namespace {

    // Builds and runs a dialog over one trade's record and its two names, and hands the result to
    // the model as unsaved edits. The constructor makes a control for each field and notes in
    // `initial_` what it first showed; `changedFields()` and `values()` later compare the controls
    // with that, so untouched fields keep their stored value. The personality number is the one
    // source for the nature and shiny controls: picking either looks for a new number, and any new
    // number refreshes both. `edit()` gathers the input, installs a check that OK runs through
    // `accept()`, and reports whether the model took the values.
    struct Row {
        RecordField field;
        const char* objectName;
        const char* label; // with its mnemonic
    };

    // The constructor makes the boxes in this order, and its tab chain looks up IvSpDef as the
    // last of this table and Cool and Tough as the ends of the next. Reordering rows means
    // changing that chain too; removing one of those three makes `spinBoxes_.at()` throw.
    constexpr Row kIndividualValues[] = {
        { RecordField::IvHp, "ivHp", "&HP:" },
        { RecordField::IvAttack, "ivAttack", "&Attack:" },
        { RecordField::IvDefense, "ivDefense", "&Defense:" },
        { RecordField::IvSpeed, "ivSpeed", "&Speed:" },
        { RecordField::IvSpAtk, "ivSpAtk", "Sp. A&tk:" },
        { RecordField::IvSpDef, "ivSpDef", "Sp. D&ef:" },
    };
    // The letter after & is the label's Alt shortcut. The two tables and the labels written in the
    // constructor use each letter once, so Cute answers to u because Cool has C. A new label needs
    // a letter that is still free.
    constexpr Row kContestValues[] = {
        { RecordField::Cool, "cool", "&Cool:" },
        { RecordField::Beauty, "beauty", "&Beauty:" },
        { RecordField::Cute, "cute", "C&ute:" },
        { RecordField::Smart, "smart", "S&mart:" },
        { RecordField::Tough, "tough", "T&ough:" },
    };

    // A string_view need not end in a null character, so the length is passed along. Trimming
    // drops any spaces around the text.
    QString fromView(std::string_view text)
    {
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
    }

    QString subjectOf(RecordField field) { return fromView(TradeRecord::info(field).subject); }

    const QString kShinyMark = QStringLiteral("★ Shiny");
    const QString kNotShinyMark = QStringLiteral("Not shiny");

    // The wording for the middle of a sentence in the notes; the two marks above are for the label
    // beside the number.
    QString shininessText(bool shiny)
    {
        return shiny ? QStringLiteral("shiny") : QStringLiteral("not shiny");
    }

} // namespace

// The record, the known fields and the names are copied, but `names.rules` stays a pointer, so the
// rules must outlive the dialog. Signals that lead to `showPersonality()` are connected only after
// the controls have their first values, hence the explicit calls at the end.
DetailsDialog::DetailsDialog(const TradeRecord& shown, const std::set<RecordField>& known,
    std::uint16_t publicId, const Names& names, QWidget* parent)
    : QDialog(parent)
    , shown_(shown)
    , known_(known)
    , publicId_(publicId)
    , names_(names)
{
    setObjectName(QStringLiteral("detailsDialog"));
    setWindowTitle(QStringLiteral("Trade Details"));

    auto* individual = new QGroupBox(QStringLiteral("Individual values"), this);
    auto* individualForm = new QFormLayout(individual);
    for (const Row& row : kIndividualValues)
        individualForm->addRow(
            QString::fromLatin1(row.label), addSpinBox(row.field, row.objectName));

    auto* personality = new QGroupBox(QStringLiteral("Personality"), this);
    auto* personalityForm = new QFormLayout(personality);
    QSpinBox* secretId = addSpinBox(RecordField::SecretId, "secretId");
    personalityForm->addRow(QStringLiteral("Secret &ID:"), secretId);

    // A QSpinBox holds an int and would stop at 2147483647, while this value takes all 32 bits. A
    // double holds every whole number of that size exactly, so with no decimals nothing is lost on
    // the way in or out.
    personality_ = new QDoubleSpinBox(personality);
    personality_->setObjectName(QStringLiteral("personality"));
    personality_->setAccessibleName(subjectOf(RecordField::Personality));
    personality_->setDecimals(0);
    personality_->setRange(0, 4294967295.0);
    natureName_ = new QLabel(personality);
    natureName_->setObjectName(QStringLiteral("natureName"));
    shinyMark_ = new QLabel(personality);
    shinyMark_->setObjectName(QStringLiteral("shinyMark"));
    auto* personalityRow = new QHBoxLayout;
    // Wide enough for every nature and both marks, so the row never shifts.
    int natureWidth = 0;
    for (int i = 0; i < GameList::natures().rowCount(); ++i)
        natureWidth = std::max(natureWidth,
            natureName_->fontMetrics().horizontalAdvance(fromView(GameList::natures().row(i))));
    natureName_->setMinimumWidth(natureWidth);
    shinyMark_->setMinimumWidth(std::max(shinyMark_->fontMetrics().horizontalAdvance(kShinyMark),
        shinyMark_->fontMetrics().horizontalAdvance(kNotShinyMark)));
    // The labels that show a value keep their text as their name, so that a
    // screen reader reads the value and hears each change; what the value is
    // goes in the description.
    natureName_->setAccessibleDescription(QStringLiteral("Nature of the personality value"));
    shinyMark_->setAccessibleDescription(QStringLiteral("Shininess of the personality value"));
    personalityRow->addWidget(personality_, 1);
    personalityRow->addSpacing(6);
    personalityRow->addWidget(natureName_);
    personalityRow->addSpacing(6);
    personalityRow->addWidget(shinyMark_);
    personalityForm->addRow(QStringLiteral("&Personality:"), personalityRow);
    // The row's label was made for a layout, not a widget; give it its buddy.
    if (auto* label = qobject_cast<QLabel*>(personalityForm->labelForField(personalityRow)))
        label->setBuddy(personality_);

    nature_ = new QComboBox(personality);
    nature_->setObjectName(QStringLiteral("nature"));
    nature_->setAccessibleName(QStringLiteral("Nature"));
    const GameList& natures = GameList::natures();
    // Rows are added in the list's own order because the row number serves as the nature number,
    // both when a value is shown and when a nature is picked.
    for (int i = 0; i < natures.rowCount(); ++i)
        nature_->addItem(fromView(natures.row(i)));
    personalityForm->addRow(QStringLiteral("&Nature:"), nature_);

    shiny_ = new QCheckBox(QStringLiteral("Shin&y"), personality);
    shiny_->setObjectName(QStringLiteral("shiny"));
    shiny_->setAccessibleName(QStringLiteral("Shiny"));
    personalityForm->addRow(QString(), shiny_);

    personalityNote_ = new QLabel(personality);
    personalityNote_->setObjectName(QStringLiteral("personalityNote"));
    personalityNote_->setWordWrap(true);
    personalityNote_->setAccessibleDescription(QStringLiteral("Note on the personality value"));
    personalityForm->addRow(personalityNote_);

    // Only the number gets an entry in `initial_`. The nature and the shiny box are derived from
    // it, so changing either counts as a change of Personality alone.
    if (known_.count(RecordField::Personality)) {
        personality_->setValue(shown_.value(RecordField::Personality));
        initial_[RecordField::Personality] = shown_.value(RecordField::Personality);
    } else {
        for (QWidget* widget : std::initializer_list<QWidget*> { personality_, nature_, shiny_ })
            widget->setEnabled(false);
        // Clearing empties the text but leaves a number inside the box. `shownValue()` tests
        // `known_` first, so that number is not taken for a value of the record.
        personality_->clear();
        nature_->setCurrentIndex(-1);
    }

    auto* contest = new QGroupBox(QStringLiteral("Contest values"), this);
    auto* contestForm = new QFormLayout(contest);
    for (const Row& row : kContestValues)
        contestForm->addRow(QString::fromLatin1(row.label), addSpinBox(row.field, row.objectName));

    auto* trainer = new QGroupBox(QStringLiteral("Trainer"), this);
    auto* trainerForm = new QFormLayout(trainer);
    auto* gender = new QComboBox(trainer);
    gender->setObjectName(QStringLiteral("trainerGender"));
    gender->setAccessibleName(subjectOf(RecordField::TrainerGender));
    // The second argument is the number the record stores, kept as item data. `fillCombo()` and
    // `shownValue()` go by this data and not by the row.
    gender->addItem(QStringLiteral("Male"), 0u);
    gender->addItem(QStringLiteral("Female"), 1u);
    combos_[RecordField::TrainerGender] = gender;
    fillCombo(gender, RecordField::TrainerGender);
    trainerForm->addRow(QStringLiteral("Trainer &gender:"), gender);

    auto* language = new QComboBox(trainer);
    language->setObjectName(QStringLiteral("language"));
    language->setAccessibleName(subjectOf(RecordField::Language));
    for (const Language::Entry& entry : Language::kAll)
        language->addItem(fromView(entry.name), entry.number);
    combos_[RecordField::Language] = language;
    fillCombo(language, RecordField::Language);
    trainerForm->addRow(QStringLiteral("&Language:"), language);

    // Makes one name's field with its counter. The first two parameters are references to the
    // member pointers, so the call itself sets `nickname_` and `nicknameLeft_` or their trainer
    // counterparts.
    auto nameRow = [&](QLineEdit*& edit, QLabel*& left, const char* editName, const char* leftName,
                       const QString& accessible, const QString& label, const std::string& text) {
        edit = new QLineEdit(trainer);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setAccessibleName(accessible);
        left = new QLabel(trainer);
        left->setObjectName(QString::fromLatin1(leftName));
        left->setAccessibleDescription(accessible + QStringLiteral(": characters left"));
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(left);
        trainerForm->addRow(label, row);
        if (auto* buddy = qobject_cast<QLabel*>(trainerForm->labelForField(row)))
            buddy->setBuddy(edit);
        if (names_.available)
            edit->setText(QString::fromStdString(text));
        else
            edit->setEnabled(false);
        // Connected after the text is set on purpose: `showCapacity()` uses both fields, both
        // counters and `namesNote_`, and these do not all exist while the rows are being built.
        connect(edit, &QLineEdit::textChanged, this, &DetailsDialog::showCapacity);
    };
    nameRow(nickname_, nicknameLeft_, "nickname", "nicknameLeft", QStringLiteral("Nickname"),
        QStringLiteral("Nic&kname:"), names_.nickname);
    nameRow(trainerName_, trainerNameLeft_, "trainerName", "trainerNameLeft",
        QStringLiteral("Trainer name"), QStringLiteral("T&rainer name:"), names_.trainerName);
    namesNote_ = new QLabel(trainer);
    namesNote_->setObjectName(QStringLiteral("namesNote"));
    namesNote_->setWordWrap(true);
    namesNote_->setAccessibleDescription(QStringLiteral("Note on the names"));
    trainerForm->addRow(namesNote_);
    if (!names_.available)
        namesNote_->setText(names_.problem);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    // `accept()` is virtual, so this reaches the override below and its check, not the base
    // class's plain close.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(individual);
    left->addWidget(contest);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(personality);
    right->addWidget(trainer);
    right->addStretch();
    columns->addLayout(left);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);

    // The widgets were made in reading order, which is also the tab order;
    // the two columns need it set across them.
    setTabOrder(spinBoxes_.at(RecordField::IvSpDef), spinBoxes_.at(RecordField::Cool));
    // The Personality group was made between the two groups of the left column, so by creation
    // order Tab would jump to the right column and back. From here the chain leaves the left
    // column once, after Tough.
    setTabOrder(spinBoxes_.at(RecordField::Tough), secretId);
    setTabOrder(secretId, personality_);
    setTabOrder(personality_, nature_);
    setTabOrder(nature_, shiny_);
    setTabOrder(shiny_, gender);
    setTabOrder(gender, language);
    setTabOrder(language, nickname_);
    setTabOrder(nickname_, trainerName_);

    connect(personality_, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
        &DetailsDialog::showPersonality);
    connect(
        secretId, qOverload<int>(&QSpinBox::valueChanged), this, &DetailsDialog::showPersonality);
    // Only the user's picks move the value; showing it sets the two quietly.
    connect(nature_, qOverload<int>(&QComboBox::activated), this, &DetailsDialog::pickNature);
    connect(shiny_, &QCheckBox::clicked, this, &DetailsDialog::pickShininess);
    // Fills in the labels and counters for the first time, since the values above were set before
    // their signals were connected.
    showPersonality();
    showCapacity();
}

// Makes the box for a field, enters it in `spinBoxes_`, and records its first value in `initial_`
// if the field is known. The box starts as a child of the dialog; the form layout that takes it
// moves it to its group.
QSpinBox* DetailsDialog::addSpinBox(RecordField field, const char* name)
{
    const TradeRecord::FieldInfo& info = TradeRecord::info(field);
    auto* spin = new QSpinBox(this);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setAccessibleName(subjectOf(field));
    const auto minimum = static_cast<int>(info.minimum);
    // QSpinBox works with int, so a larger maximum is cut to INT_MAX before the cast, which would
    // otherwise turn it negative.
    const auto maximum = static_cast<int>(std::min<std::uint32_t>(info.maximum, INT_MAX));
    spin->setRange(minimum, maximum);
    spinBoxes_[field] = spin;
    // An unknown field gets no entry in `initial_`, so `changedFields()` never looks at it.
    if (!known_.count(field)) {
        spin->setEnabled(false);
        spin->clear();
        return spin;
    }
    const std::uint32_t value = shown_.value(field);
    if (value >= info.minimum && value <= info.maximum) {
        spin->setValue(static_cast<int>(value));
        initial_[field] = value;
    } else {
        // A value the ROM holds but the box cannot: kept as it is unless the
        // user picks another, and one step below the range brings it back.
        spin->setMinimum(minimum - 1);
        // Qt shows this text only while the box is at its minimum, which is why the minimum was
        // lowered first. With a range of 0 to 31 and 40 stored, the box stands at -1 and reads "40
        // (as stored)".
        spin->setSpecialValueText(QStringLiteral("%1 (as stored)").arg(value));
        spin->setValue(minimum - 1);
        // Nothing, rather than the stored number, marks the value as one the box cannot show.
        // Whatever the user then picks within the range differs from it and counts as a change.
        initial_[field] = std::nullopt;
    }
    return spin;
}

void DetailsDialog::fillCombo(QComboBox* combo, RecordField field)
{
    if (!known_.count(field)) {
        combo->setEnabled(false);
        combo->setCurrentIndex(-1);
        return;
    }
    const std::uint32_t value = shown_.value(field);
    int row = combo->findData(value);
    if (row < 0) {
        // The added item has no data, and that is how `shownValue()` tells it from a real choice.
        // A gender stored as 2, for example, becomes a third row "2 (as stored)".
        combo->addItem(QStringLiteral("%1 (as stored)").arg(value));
        row = combo->count() - 1;
    }
    combo->setCurrentIndex(row);
    // Read back through `shownValue()` once the row is set, so a value as stored is recorded as
    // nothing and a listed one as its number.
    initial_[field] = shownValue(field);
}

// What the control now stands for, or nothing if the field is unknown, has no control here, or is
// still showing a value as stored. Callers must take nothing to mean "keep what the record has".
std::optional<std::uint32_t> DetailsDialog::shownValue(RecordField field) const
{
    if (!known_.count(field))
        return std::nullopt;
    if (field == RecordField::Personality)
        return static_cast<std::uint32_t>(personality_->value());
    if (const auto spin = spinBoxes_.find(field); spin != spinBoxes_.end()) {
        // One below the field's minimum is the place `addSpinBox()` set aside for a stored value
        // out of range.
        if (spin->second->value() < static_cast<int>(TradeRecord::info(field).minimum))
            return std::nullopt;
        return static_cast<std::uint32_t>(spin->second->value());
    }
    if (const auto combo = combos_.find(field); combo != combos_.end()) {
        const QVariant data = combo->second->currentData();
        if (!data.isValid())
            return std::nullopt;
        return data.toUInt();
    }
    return std::nullopt;
}

// Starts from the whole record and writes only what changed, so values the controls cannot show
// pass through intact. The dereference relies on `changedFields()` listing only fields that have a
// shown value.
TradeRecord DetailsDialog::values() const
{
    TradeRecord out = shown_;
    for (RecordField field : changedFields())
        out.setValue(field, *shownValue(field));
    return out;
}

std::set<RecordField> DetailsDialog::changedFields() const
{
    std::set<RecordField> changed;
    for (const auto& [field, initial] : initial_) {
        const auto now = shownValue(field);
        // Going back to the first value counts as no change: 10 to 12 and back to 10 is not
        // listed. For a value as stored, `initial` is nothing: while it is still shown, `now` is
        // nothing too and the field is skipped, but picking 5 lists it.
        if (now && now != initial)
            changed.insert(field);
    }
    return changed;
}

std::string DetailsDialog::nickname() const { return nickname_->text().toStdString(); }

std::string DetailsDialog::trainerName() const { return trainerName_->text().toStdString(); }

// Falls back on the record's own number when the control has none to give.
std::uint32_t DetailsDialog::personalityValue() const
{
    return shownValue(RecordField::Personality).value_or(shown_.value(RecordField::Personality));
}

// Shininess needs a secret ID even if the box shows none, so the record's value stands in for a
// field that is unknown or still as stored.
std::uint16_t DetailsDialog::secretIdValue() const
{
    return static_cast<std::uint16_t>(
        shownValue(RecordField::SecretId).value_or(shown_.value(RecordField::SecretId)));
}

// Brings the nature label, the shiny mark and the two pickers in line with the current number. It
// runs after each change of the personality or the secret ID, and the pickers call it to undo a
// choice that could not be met.
void DetailsDialog::showPersonality()
{
    // The note is about an earlier pick and is dropped here, so the pickers must write theirs
    // after calling this method.
    personalityNote_->clear();
    if (!known_.count(RecordField::Personality))
        return;
    const std::uint32_t value = personalityValue();
    const int nature = Personality::nature(value);
    const bool shiny = Personality::isShiny(value, publicId_, secretIdValue());
    natureName_->setText(nature_->itemText(nature));
    shinyMark_->setText(shiny ? kShinyMark : kNotShinyMark);
    // `activated` and `clicked` come from the user's actions, not from these setters, so the
    // pickers are not called back. The blockers also hold back the signals the setters do send,
    // such as `currentIndexChanged` and `toggled`.
    const QSignalBlocker natureBlocker(nature_);
    const QSignalBlocker shinyBlocker(shiny_);
    nature_->setCurrentIndex(nature);
    shiny_->setChecked(shiny);
}

// Asks for a number with the picked nature under the present IDs. Setting it fires `valueChanged`,
// and `showPersonality()` then updates the labels and the shiny box.
void DetailsDialog::pickNature(int nature)
{
    const std::uint32_t value = personalityValue();
    if (const auto picked = Personality::withNature(value, publicId_, secretIdValue(), nature)) {
        personality_->setValue(*picked);
        return;
    }
    const bool shiny = Personality::isShiny(value, publicId_, secretIdValue());
    // The list already shows the nature that was refused; this puts it back to that of the
    // unchanged number.
    showPersonality();
    personalityNote_->setText(
        QStringLiteral("No personality value from %1 up has the nature %2 and is %3; it is "
                       "left as it was.")
            .arg(value)
            .arg(nature_->itemText(nature), shininessText(shiny)));
}

// `shiny` is the state the box has just been clicked into, not that of the current number. On
// failure the box is set back before the note is written.
void DetailsDialog::pickShininess(bool shiny)
{
    const std::uint32_t value = personalityValue();
    if (const auto picked = Personality::withShininess(value, publicId_, secretIdValue(), shiny)) {
        personality_->setValue(*picked);
        return;
    }
    showPersonality();
    personalityNote_->setText(
        QStringLiteral("No personality value from %1 up keeps the nature %2 and is %3; it is "
                       "left as it was.")
            .arg(value)
            .arg(nature_->itemText(Personality::nature(value)), shininessText(shiny)));
}

void DetailsDialog::showCapacity()
{
    // Returns without touching `namesNote_`, so the reason the constructor put there for
    // unavailable names stays in view.
    if (!names_.available || !names_.rules) {
        nicknameLeft_->clear();
        trainerNameLeft_->clear();
        return;
    }
    const std::string nickname = this->nickname();
    const std::string trainer = trainerName();
    QStringList problems;
    const auto show = [&](QLabel* label, const QString& subject, const std::string& name,
                          const std::string& stored, std::size_t index) {
        // The label stays short so the row keeps its width; the note says why.
        std::string problem;
        // A name equal to the stored one is not tested, so text that came from the file is not
        // reported merely for being there. An empty name skips the test as well and just gets its
        // count.
        if (name != stored && !name.empty() && !TextCodec::encode(name, problem)) {
            label->setText(QStringLiteral("Cannot be written"));
            problems.append(
                QStringLiteral("%1: %2.").arg(subject, QString::fromStdString(problem)));
            return;
        }
        // The game's limit alone: a names file that is full grows, and its
        // archive with it.
        const long long left = static_cast<long long>(names_.rules->limit(index))
            - static_cast<long long>(TradeNames::length(name));
        // The difference is taken in signed numbers because an unsigned one would wrap round. With
        // a limit of 10, a name of length 12 gives -2 and reads "2 too long"; one of length 7
        // reads "3 left".
        label->setText(left >= 0 ? QStringLiteral("%1 left").arg(left)
                                 : QStringLiteral("%1 too long").arg(-left));
    };
    show(nicknameLeft_, QStringLiteral("Nickname"), nickname, names_.storedNickname,
        names_.nicknameIndex);
    show(trainerNameLeft_, QStringLiteral("Trainer name"), trainer, names_.storedTrainerName,
        names_.trainerNameIndex);
    // Replaces the whole note on each change of a name, so it also removes a refusal that
    // `accept()` left there.
    namesNote_->setText(problems.join(QLatin1Char(' ')));
}

bool DetailsDialog::edit(TradeEditor& editor, std::uint16_t publicId, MessageSink& messages,
    QWidget* parent, const Run& run)
{
    const std::optional<int> trade = editor.selectedTrade();
    if (!trade)
        return false;
    const TradeNames* rules = editor.nameRules();
    if (!rules)
        return false;
    const std::size_t nicknameAt = rules->nicknameIndex(*trade);
    const std::size_t trainerAt = rules->trainerIndex(*trade);

    // A file error here is only the reason the names are unavailable: the
    // dialog says it, and the record can still be edited.
    const TradeNames::Reading reading = editor.readNames();
    // With no names read, only `available` and `problem` matter: the rules pointer stays null, the
    // name fields are disabled, and `keep` leaves the names alone.
    Names names;
    names.available = reading.names.has_value();
    names.problem = QString::fromStdString(reading.problem);
    if (reading.names) {
        // The text shown comes from the editor and may hold unsaved edits, while the stored names
        // come from the file. `showCapacity()` needs both to tell a typed name from one that was
        // already there.
        names.nickname = editor.nickname();
        names.trainerName = editor.trainerName();
        names.storedNickname = (*reading.names)[nicknameAt];
        names.storedTrainerName = (*reading.names)[trainerAt];
        names.nicknameLimit = rules->limit(nicknameAt);
        names.trainerNameLimit = rules->limit(trainerAt);
        names.rules = rules;
        names.nicknameIndex = nicknameAt;
        names.trainerNameIndex = trainerAt;
    }

    DetailsDialog dialog(editor.editedRecord(), editor.knownFields(), publicId, names, parent);
    dialog.setWindowTitle(QStringLiteral("Trade %1 Details").arg(*trade));

    // Earlier edits stay unless changed now: the model replaces them all, and
    // takes the record and the names together or neither.
    const auto keep = [&editor, names](DetailsDialog& shown) -> std::optional<std::string> {
        // Taken before anything is set, so the record edits can be put back if the names are
        // refused.
        const TradeRecord before = editor.editedRecord();
        const std::set<RecordField> editedBefore = editor.editedFields();
        // `setRecordEdits()` replaces the earlier set, so the old fields must be handed over
        // again. If IvHp was edited before and Cool is changed now, both are passed; their values
        // come from `values()`, which started from the edited record.
        std::set<RecordField> fields = editedBefore;
        const std::set<RecordField> changed = shown.changedFields();
        fields.insert(changed.begin(), changed.end());
        if (auto refusal = editor.setRecordEdits(shown.values(), fields))
            return refusal;
        if (names.available) {
            if (auto refusal = editor.setNameEdits(shown.nickname(), shown.trainerName())) {
                // The record was already accepted above. Without this step a refused name would
                // leave half of the dialog's values in the model.
                editor.setRecordEdits(before, editedBefore);
                return refusal;
            }
        }
        return std::nullopt;
    };
    dialog.check_ = keep;
    // A caller's `run` stands in for `exec()` and must return a QDialog result code; anything but
    // Accepted leaves the model's edits to whatever `accept()` has done.
    const int result = run ? run(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return false;
    // `accept()` has already passed the values to the model, so they are not sent a second time.
    if (dialog.kept_)
        return true;
    // Accepted without OK's own check (a test's run): judged now instead.
    if (auto refusal = keep(dialog)) {
        messages.showMessage(*refusal, MessageIcon::Warning, {});
        return false;
    }
    return true;
}

void DetailsDialog::accept()
{
    // A value or a name the model refuses keeps the dialog open with every
    // edit in it; the note says which and why.
    if (check_) {
        if (auto refusal = check_(*this)) {
            namesNote_->setText(QString::fromStdString(*refusal));
            // Tests whether the refusal begins with these words, so the focus depends on the
            // model's wording. Any other refusal, including one about a record value, goes to the
            // nickname field.
            QLineEdit* at = refusal->rfind("Trainer name", 0) == 0 ? trainerName_ : nickname_;
            // The name fields are disabled when the names could not be read, and a disabled field
            // cannot take the focus.
            if (at->isEnabled())
                at->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Tells `edit()` that the model holds the values. It is set only after the check passes,
        // so a refused attempt followed by Cancel still counts as nothing kept.
        kept_ = true;
    }
    QDialog::accept();
}

} // namespace quendle
