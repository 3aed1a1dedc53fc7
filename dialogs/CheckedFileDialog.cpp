// ours
#include "CheckedFileDialog.h"
#include "FileRequest.h"

// Qt
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

namespace quendle {

CheckedFileDialog::CheckedFileDialog(QWidget* parent, const QString& caption, qint32 flags)
    : QFileDialog(parent, caption)
    , flags_(flags)
{
    // The non-native widget behaves alike on every desktop and can be driven in tests.
    setOption(QFileDialog::DontUseNativeDialog);
}

void CheckedFileDialog::accept()
{
    const QStringList files = selectedFiles();
    // A folder is entered by the base class, not chosen.
    if (files.isEmpty() || QFileInfo(files.first()).isDir()) {
        QFileDialog::accept();
        return;
    }
    const QFileInfo chosen(files.first());
    if ((flags_ & (kPathMustExist | kFileMustExist)) && !QFileInfo(chosen.absolutePath()).isDir()) {
        QMessageBox::warning(this, windowTitle(),
            QStringLiteral("%1\nThis folder does not exist.")
                .arg(QDir::toNativeSeparators(chosen.absolutePath())));
        return;
    }
    if ((flags_ & kFileMustExist) && !chosen.exists()) {
        QMessageBox::warning(this, windowTitle(),
            QStringLiteral("%1\nThis file does not exist.").arg(chosen.fileName()));
        return;
    }
    QFileDialog::accept();
}

} // namespace quendle
