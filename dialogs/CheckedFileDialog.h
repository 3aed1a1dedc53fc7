#pragma once

// Qt
#include <QFileDialog>

namespace quendle {

// Qt's own file dialog widget, which on confirming also enforces the
// OFN_PATHMUSTEXIST and OFN_FILEMUSTEXIST bits of `flags`. Qt checks a file's
// existence only in its open mode and a folder's never; the platform
// dialog checks both in either mode and keeps the dialog up after a warning.
class CheckedFileDialog : public QFileDialog {
public:
    CheckedFileDialog(QWidget* parent, const QString& caption, qint32 flags);

    void accept() override;

private:
    qint32 flags_;
};

} // namespace quendle
