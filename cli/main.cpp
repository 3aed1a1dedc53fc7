// The command-line program: the trades of a ROM from a terminal or a script.

// ours
#include "ExitCode.h"
#include "PosixFileSystem.h"
#include "TradesCommand.h"

// std
#include <cerrno>
#include <cstring>
#include <iostream>
#include <sstream>

// POSIX
#include <unistd.h>

namespace {

// The data is written here rather than through std::cout so that a failed
// write (a full disk, a closed pipe) is seen with the system's reason.
bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::ostringstream out;
    quendle::TradesCommand command(quendle::PosixFileSystem::instance(), std::cin, out, std::cerr);
    const int code = command.run(argc, argv);
    if (!writeAll(STDOUT_FILENO, out.str())) {
        std::cerr << "quendle-trades: cannot write to standard output: " << std::strerror(errno)
                  << '\n';
        return quendle::kIoFailure;
    }
    return code;
}
