#pragma once

// ours
#include "FileDialogRecord.h"

// Qt
#include <QString>
#include <QWidget>

// std
#include <memory>

namespace quendle {

class FileChooser;

// Asks the user for one file through an open or save dialog. An instance
// remembers the last path an open dialog returned (the next open dialog starts
// there) and the filter pair in use when a file was last confirmed.
class FileDialog {
public:
    // `chooser` null: the default chooser (the test hook below if set, else
    // the real QFileDialog-based one).
    explicit FileDialog(FileChooser* chooser = nullptr);
    ~FileDialog();

    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    // `filter` holds description/pattern pairs, each item ended by "|" (the
    // last "|" may be left out). Returns the chosen full path, or empty text
    // on cancel or failure.
    QString showOpen(QWidget* owner, const QString& title, const QString& initialDir = QString(),
        const QString& filter = QStringLiteral("All Files (*.*)|*.*|"),
        const qint32& flags = 0x1804);
    // Throws std::invalid_argument, showing nothing, for a fileName of more
    // than 128 characters. An empty initialDir stays empty: the last path is not used here.
    QString showSave(QWidget* owner, const QString& title, const QString& fileName = QString(),
        const QString& initialDir = QString(), const QString& filter = QString(),
        const qint32& flags = 0x1802);
    qint32 filterIndex() const;

    // Test hook: every instance made without a chooser uses this one while it
    // is set (not owned). Lets window tests answer the dialog without a modal loop.
    static void setDefaultChooser(FileChooser* chooser);

private:
    static QString convertFilter(const QString& filter);
    // Hands record_ to the chooser; true when a file was chosen.
    bool callChooser(FileDialogKind kind);

    FileChooser* chooser_;
    std::unique_ptr<FileChooser> realChooser_;
    FileDialogRecord record_;
    QString lastPath_;
    qint32 lastFilterIndex_ = 0;
};

} // namespace quendle
