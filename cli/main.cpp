// The command-line program: the trades of a ROM from a terminal or a script.

// ours
#include "ExitCode.h"
#include "FdOutput.h"
#include "PosixFileSystem.h"
#include "TradesCommand.h"

// std
#include <cstring>
#include <iostream>
#include <ostream>

// POSIX
#include <unistd.h>

int main(int argc, char** argv)
{
    quendle::FdOutput buffer(STDOUT_FILENO);
    std::ostream out(&buffer);
    quendle::TradesCommand command(quendle::PosixFileSystem::instance(), std::cin, out, std::cerr);
    const int code = command.run(argc, argv);
    out.flush();
    if (buffer.error() != 0) {
        std::cerr << "quendle-trades: cannot write to standard output: "
                  << std::strerror(buffer.error()) << '\n';
        return quendle::kIoFailure;
    }
    return code;
}
