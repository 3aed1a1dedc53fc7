// ours
#include "FakeChooser.h"

// std
#include <utility>

namespace quendle {

FakeChooser::Reply FakeChooser::confirm(const QString& path, qint32 index)
{
    // Captures copies, so a queued reply stays valid after the arguments are gone.
    return [path, index](const FileRequest&) { return std::optional<FileChoice>({ path, index }); };
}

FakeChooser::Reply FakeChooser::cancel()
{
    return [](const FileRequest&) { return std::optional<FileChoice>(); };
}

FakeChooser& FakeChooser::then(Reply reply)
{
    replies_.push_back(std::move(reply));
    return *this;
}

std::optional<FileChoice> FakeChooser::choose(const FileRequest& request)
{
    // Recorded before the queue is checked, so cancelled dialogs count too.
    calls.push_back(request);
    if (replies_.empty())
        return std::nullopt;
    // Moved out first, because pop_front destroys the queued element.
    const Reply reply = std::move(replies_.front());
    replies_.pop_front();
    return reply(request);
}

} // namespace quendle
