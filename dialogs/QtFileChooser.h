#pragma once

// ours
#include "FileChooser.h"

// Qt
#include <QString>
#include <QStringList>

// std
#include <optional>

namespace quendle {

// The chooser of a real session: Qt's file dialog set up from the request.
// The dialog keeps nothing between runs: its history, last folder and view
// go to a scratch folder that is removed when it closes.
class QtFileChooser : public FileChooser {
public:
    std::optional<FileChoice> choose(const FileRequest& request) override;

    // The Qt name filters for a converted filter list ("NDS ROMs (*.nds)"),
    // one per description/pattern pair, in order; the list ends at its
    // first empty item.
    static QStringList nameFilters(const QString& filter);

private:
    static std::optional<FileChoice> runDialog(const FileRequest& request);
};

} // namespace quendle
