#pragma once

// ours
#include "MessagePresenter.h"

namespace quendle {

// The real boxes, through QMessageBox.
class QMessageBoxPresenter : public MessagePresenter {
public:
    void present(
        QWidget* owner, const QString& text, MessageIcon icon, const QString& title) override;
};

} // namespace quendle
