// ours
#include "FileChooser.h"

// Qt
#include <QChar>

namespace quendle {

QString FileChooser::fileText(const FileDialogRecord& record)
{
    const QString buffer = record.lpstrFile.value_or(QString());
    const qsizetype nul = buffer.indexOf(QChar(u'\0'));
    return nul < 0 ? buffer : buffer.left(nul);
}

bool FileChooser::putChosenPath(FileDialogRecord& record, const QString& path)
{
    if (path.size() >= record.nMaxFile)
        return false;
    const QString reply = path + QChar(u'\0');
    record.lpstrFile = reply + record.lpstrFile.value_or(QString()).mid(reply.size());
    return true;
}

} // namespace quendle
