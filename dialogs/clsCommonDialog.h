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
class clsCommonDialog {
public:
    // `chooser` null: the default chooser (the test hook below if set, else
    // the real QFileDialog-based one).
    explicit clsCommonDialog(FileChooser* chooser = nullptr);
    ~clsCommonDialog();

    clsCommonDialog(const clsCommonDialog&) = delete;
    clsCommonDialog& operator=(const clsCommonDialog&) = delete;

    // `Filter` holds description/pattern pairs, each item ended by "|" (the
    // last "|" may be left out). Returns the chosen full path, or empty text
    // on cancel or failure.
    QString ShowOpen(QWidget* hwnd, const QString& Title, const QString& InitDir = QString(),
        const QString& Filter = QStringLiteral("All Files (*.*)|*.*|"),
        const qint32& flags = 0x1804);
    // Throws std::invalid_argument, showing nothing, for a FileName of more
    // than 128 characters. An empty InitDir stays empty: no LastPath here.
    QString ShowSave(QWidget* hwnd, const QString& Title, const QString& FileName = QString(),
        const QString& InitDir = QString(), const QString& Filter = QString(),
        const qint32& flags = 0x1802);
    qint32 FilterIndex() const;

    // Test hook: every instance made without a chooser uses this one while it
    // is set (not owned). Lets window tests answer the dialog without a modal loop.
    static void setDefaultChooser(FileChooser* chooser);

private:
    static QString convertFilter(const QString& Filter);
    // Hands DialogRecord to the chooser; true when a file was chosen.
    bool callChooser(FileDialogKind kind);

    FileChooser* chooser_;
    std::unique_ptr<FileChooser> realChooser_;
    FileDialogRecord DialogRecord;
    QString LastPath;
    qint32 LastFilterIndex = 0;
};

} // namespace quendle
