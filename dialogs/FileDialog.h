#pragma once

// ours
#include "FileRequest.h"

// Qt
#include <QString>
#include <QWidget>

// std
#include <memory>

namespace quendle {

class FileChooser;

// Asks the user for one file through an open or save dialog. An instance
// remembers the last path an open dialog returned (the next open dialog starts
// there) and the filter pair in use when a file was last confirmed (the next
// dialog shows it first).
class FileDialog {
public:
    // `chooser` is not owned; null means Qt's file dialog.
    explicit FileDialog(FileChooser* chooser = nullptr);
    ~FileDialog();

    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    // `filter` holds description/pattern pairs, each item ended by "|" (the
    // last "|" may be left out). Returns the chosen full path exactly as the
    // user chose it, of any length, or empty text on cancel or failure.
    QString showOpen(QWidget* owner, const QString& title, const QString& initialDir = QString(),
        const QString& filter = QStringLiteral("All Files (*.*)|*.*|"),
        const qint32& flags = 0x1804);
    // Throws std::invalid_argument, showing nothing, for a fileName of more
    // than 128 characters. An empty initialDir stays empty: the last path is
    // not used here, nor changed.
    QString showSave(QWidget* owner, const QString& title, const QString& fileName = QString(),
        const QString& initialDir = QString(), const QString& filter = QString(),
        const qint32& flags = 0x1802);
    qint32 filterIndex() const;
    // The save dialog for a file that need not exist yet: no "must exist"
    // check, a question before an existing file is replaced, and
    // `defaultSuffix` (without its dot) added to a name typed without one.
    // The file name may be of any length; otherwise as showSave.
    QString showSaveNew(QWidget* owner, const QString& title, const QString& fileName,
        const QString& initialDir, const QString& filter, const QString& defaultSuffix);

private:
    static constexpr qsizetype kMaxSaveFileName = 128;

    static QString convertFilter(const QString& filter);
    QString save(QWidget* owner, const QString& title, const QString& fileName,
        const QString& initialDir, const QString& filter, qint32 flags,
        const QString& defaultSuffix);
    // The chosen path, or empty text; takes the filter pair of a choice.
    QString ask(const FileRequest& request);

    FileChooser* chooser_;
    std::unique_ptr<FileChooser> realChooser_;
    QString lastPath_;
    qint32 lastFilterIndex_ = 0;
};

} // namespace quendle
