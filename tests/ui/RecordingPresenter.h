#pragma once

// ours
#include "MessagePresenter.h"

// Qt
#include <QString>

// std
#include <deque>
#include <vector>

namespace quendle {

// Keeps every message box the window would have shown, in order, and closes
// it at once; answers the questions to save from a queue.
class RecordingPresenter : public MessagePresenter {
public:
    struct Box {
        QWidget* owner;
        QString text;
        MessageIcon icon;
        QString title;
    };

    struct Question {
        QWidget* owner;
        QString question;
        QString detail;
        QString title;
    };

    void present(
        QWidget* owner, const QString& text, MessageIcon icon, const QString& title) override;
    // Gives the queued answers in turn; none left: Cancel.
    SaveAnswer askToSave(QWidget* owner, const QString& question, const QString& detail,
        const QString& title) override;

    // Gives the queued answers in turn; none left: Cancel.
    OutsideChangeAnswer askAboutOutsideChange(
        QWidget* owner, const QString& text, const QString& title) override;

    bool sawText(const QString& text) const;
    bool sawTitle(const QString& title) const;

    std::vector<Box> boxes;
    std::deque<SaveAnswer> answers;
    std::vector<Question> questions;
    std::deque<OutsideChangeAnswer> outsideAnswers;
    std::vector<QString> outsideQuestions;
};

} // namespace quendle
