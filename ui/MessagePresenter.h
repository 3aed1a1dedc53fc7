#pragma once

// ours
#include "MessageSink.h"

// Qt
#include <QString>

class QWidget;

namespace quendle {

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
};

} // namespace quendle
