#pragma once

// Qt
#include <QFileDialog>

namespace quendle {

// Qt's own file dialog widget, which on confirming also enforces the
// kPathMustExist and kFileMustExist bits of `flags`. Qt checks a file's
// existence only in its open mode and a folder's never; these bits ask for
// both in either mode, with a warning that keeps the dialog up.
class CheckedFileDialog : public QFileDialog {
public:
    CheckedFileDialog(QWidget* parent, const QString& caption, qint32 flags);

    void accept() override;

private:
    qint32 flags_;
};

} // namespace quendle
