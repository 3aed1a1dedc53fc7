// ours
#include "QMessageBoxPresenter.h"

// Qt
#include <QMessageBox>

namespace quendle {

namespace {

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
        return QMessageBox::NoIcon;
    }

} // namespace

void QMessageBoxPresenter::present(
    QWidget* owner, const QString& text, MessageIcon icon, const QString& title)
{
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok, owner);
    // While a report is up, neither window may take input.
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace quendle
