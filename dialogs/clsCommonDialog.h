#pragma once

// The agreed interface; the dialogs change fills in the body and may add members.
//
// Qt
#include <QString>
#include <QWidget>

namespace quendle {

class FileChooser;

class clsCommonDialog {
public:
    // `chooser` null: the default chooser (the test hook below if set, else
    // the real QFileDialog-based one).
    explicit clsCommonDialog(FileChooser* chooser = nullptr);
    ~clsCommonDialog();

    QString ShowOpen(QWidget* hwnd, const QString& Title, const QString& InitDir = QString(),
        const QString& Filter = QStringLiteral("All Files (*.*)|*.*|"),
        const qint32& flags = 0x1804);
    QString ShowSave(QWidget* hwnd, const QString& Title, const QString& FileName = QString(),
        const QString& InitDir = QString(), const QString& Filter = QString(),
        const qint32& flags = 0x1802);
    qint32 FilterIndex() const;

    // Test hook: every instance made without a chooser uses this one while it
    // is set (not owned). Lets window tests answer the dialog without a modal loop.
    static void setDefaultChooser(FileChooser* chooser);
};

} // namespace quendle
