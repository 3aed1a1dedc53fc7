#pragma once

// Qt
#include <QString>
#include <QStringList>

// std
#include <optional>

namespace quendle {

// What the program was asked on its command line: a ROM to open at start, or
// text to print and an exit status, without ever needing a display.
class CommandLine {
public:
    // `arguments` as main() got them, the program's name first.
    explicit CommandLine(const QStringList& arguments);

    // Set when the program is to print and end instead of showing a window.
    std::optional<int> exitStatus() const { return exitStatus_; }
    // For standard output on a clean exit, standard error otherwise.
    const QString& output() const { return output_; }
    // The ROM to open as File > Open ROM would; empty for none.
    const QString& romPath() const { return romPath_; }

private:
    std::optional<int> exitStatus_;
    QString output_;
    QString romPath_;
};

} // namespace quendle
