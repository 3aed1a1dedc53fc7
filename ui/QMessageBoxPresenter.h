/*
 * Declares the presenter that answers each request with a modal QMessageBox, blocking the caller
 * in a nested event loop until the user has chosen; it keeps no state between calls.
 */
#pragma once

// ours
#include "MessagePresenter.h"

namespace quendle {

// The real boxes, through QMessageBox.
class QMessageBoxPresenter : public MessagePresenter {
public:
    void present(
        QWidget* owner, const QString& text, MessageIcon icon, const QString& title) override;
    SaveAnswer askToSave(QWidget* owner, const QString& question, const QString& detail,
        const QString& title) override;
    OutsideChangeAnswer askAboutOutsideChange(
        QWidget* owner, const QString& text, const QString& title) override;
};

} // namespace quendle
