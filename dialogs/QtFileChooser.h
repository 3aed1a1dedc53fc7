#pragma once

// ours
#include "FileChooser.h"

// Qt
#include <QString>
#include <QStringList>

// std
#include <optional>

namespace quendle {

// The chooser of a real session: Qt's file dialog set up from the record.
class QtFileChooser : public FileChooser {
public:
    bool choose(FileDialogKind kind, FileDialogRecord& record) override;

    // The Qt name filters for a converted filter list ("NDS ROMs (*.nds)"),
    // one per description/pattern pair, in order; the list ends at its
    // first empty item, as the platform reads it.
    static QStringList nameFilters(const std::optional<QString>& filter);
};

} // namespace quendle
