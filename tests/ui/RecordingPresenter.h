#pragma once

// ours
#include "MessagePresenter.h"

// Qt
#include <QString>

// std
#include <vector>

namespace quendle {

// Keeps every message box the window would have shown, in order, and closes
// it at once.
class RecordingPresenter : public MessagePresenter {
public:
    struct Box {
        QWidget* owner;
        QString text;
        MessageIcon icon;
        QString title;
    };

    void present(
        QWidget* owner, const QString& text, MessageIcon icon, const QString& title) override;

    bool sawText(const QString& text) const;
    bool sawTitle(const QString& title) const;

    std::vector<Box> boxes;
};

} // namespace quendle
