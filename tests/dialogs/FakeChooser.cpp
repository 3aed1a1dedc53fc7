// ours
#include "FakeChooser.h"

// std
#include <utility>

namespace quendle {

FakeChooser::Reply FakeChooser::confirm(const QString& path, qint32 index)
{
    return [path, index](FileDialogRecord& record) {
        const QString reply = path + QChar(u'\0');
        record.lpstrFile = reply + record.lpstrFile.value_or(QString()).mid(reply.size());
        record.nFilterIndex = index;
        return true;
    };
}

FakeChooser::Reply FakeChooser::rawFile(const QString& buffer, qint32 index)
{
    return [buffer, index](FileDialogRecord& record) {
        record.lpstrFile = buffer;
        record.nFilterIndex = index;
        return true;
    };
}

FakeChooser& FakeChooser::then(Reply reply)
{
    replies_.push_back(std::move(reply));
    return *this;
}

bool FakeChooser::choose(FileDialogKind kind, FileDialogRecord& record)
{
    calls.push_back({ kind, record });
    if (replies_.empty())
        return false;
    const Reply reply = std::move(replies_.front());
    replies_.pop_front();
    return reply(record);
}

} // namespace quendle
