// ours
#include "QMessageBoxPresenter.h"

// Qt
#include <QMessageBox>
#include <QPushButton>

namespace quendle {

namespace {

    // Maps the program's own icon type to Qt's, so callers of the presenter need not know
    // QMessageBox.
    QMessageBox::Icon boxIcon(MessageIcon icon)
    {
        switch (icon) {
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::None:
            break;
        }
        // Reached for None. With no default case in the switch, a compiler can warn when a new
        // MessageIcon is not handled.
        return QMessageBox::NoIcon;
    }

} // namespace

void QMessageBoxPresenter::present(
    QWidget* owner, const QString& text, MessageIcon icon, const QString& title)
{
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok, owner);
    // While a report is up, neither window may take input.
    box.setWindowModality(Qt::ApplicationModal);
    // Left to guess the format, Qt could take text containing tags for markup and hide part of it.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

SaveAnswer QMessageBoxPresenter::askToSave(
    QWidget* owner, const QString& question, const QString& detail, const QString& title)
{
    QMessageBox box(QMessageBox::Warning, title, question,
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(detail);
    box.setDefaultButton(QMessageBox::Save);
    // Escape and closing the box by its frame both count as this button.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveAnswer::Save;
    case QMessageBox::Discard:
        return SaveAnswer::Discard;
    // Cancel lands here, and so would any unexpected result, so nothing is saved or discarded
    // without an explicit choice.
    default:
        return SaveAnswer::Cancel;
    }
}

OutsideChangeAnswer QMessageBoxPresenter::askAboutOutsideChange(
    QWidget* owner, const QString& text, const QString& title)
{
    // Starts with no buttons, since two of the three need their own captions and are added below.
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    QPushButton* current = box.addButton(QStringLiteral("&Show Current"), QMessageBox::AcceptRole);
    QPushButton* overwrite
        = box.addButton(QStringLiteral("&Overwrite"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    // The safe choice is the one Enter takes; nothing is overwritten by a key
    // pressed without reading.
    box.setDefaultButton(current);
    box.setEscapeButton(cancel);
    box.exec();
    // The value exec() returns is not meaningful for custom buttons, so the clicked button is
    // compared by pointer. The box owns the buttons, so this must happen while it still exists.
    if (box.clickedButton() == current)
        return OutsideChangeAnswer::ShowCurrent;
    if (box.clickedButton() == overwrite)
        return OutsideChangeAnswer::Overwrite;
    return OutsideChangeAnswer::Cancel;
}

} // namespace quendle
