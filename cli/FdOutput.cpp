// ours
#include "FdOutput.h"

// std
#include <cerrno>

// POSIX
#include <unistd.h>

namespace quendle {

// Empties the stream buffer into a file descriptor when it fills or is synced. The first error
// sticks: later drains write nothing, discard what is buffered and report failure.
bool FdOutput::drain()
{
    const char* at = pbase();
    while (at < pptr() && error_ == 0) {
        const ssize_t n = ::write(fd_, at, static_cast<std::size_t>(pptr() - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error_ = n < 0 ? errno : EIO;
        else
            at += n;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

FdOutput::int_type FdOutput::overflow(int_type c)
{
    if (!drain())
        return traits_type::eof();
    // The drain has just made room for the character that did not fit; eof carries none.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int FdOutput::sync() { return drain() ? 0 : -1; }

} // namespace quendle
