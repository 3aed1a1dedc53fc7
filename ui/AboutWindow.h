#pragma once

// Qt
#include <QWidget>

namespace quendle {

// The About window: title and version, a notice, a description and the icon.
// A plain top-level window rather than a dialog, so Escape does not close it;
// it deletes itself when closed.
class AboutWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 356;
    static constexpr int kClientHeight = 123;

    AboutWindow();
};

} // namespace quendle
