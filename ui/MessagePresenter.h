#pragma once

// ours
#include "MessageSink.h"
#include "TradeView.h"

// Qt
#include <QString>

class QWidget;

namespace quendle {

enum class SaveAnswer { Save, Discard, Cancel };

// Shows the program's message boxes. The windows hand every report to one of
// these, so tests can record the boxes instead of running a modal loop.
class MessagePresenter {
public:
    virtual ~MessagePresenter();
    // An application-modal box with only an OK button over `owner`; returns
    // when the user has closed it. `title` is the final caption.
    virtual void present(
        QWidget* owner, const QString& text, MessageIcon icon, const QString& title)
        = 0;
    // Asks, modal to `owner`, whether to save unsaved changes before going on:
    // `question` asks it, `detail` says what is lost otherwise.
    virtual SaveAnswer askToSave(
        QWidget* owner, const QString& question, const QString& detail, const QString& title)
        = 0;
    // Asks, modal to `owner`, what to do now that a Save found the trade
    // changed by another program; `text` says what changed.
    virtual OutsideChangeAnswer askAboutOutsideChange(
        QWidget* owner, const QString& text, const QString& title)
        = 0;
};

} // namespace quendle
