// The command-line program: the trades of a ROM from a terminal or a script.

// ours
#include "FdOutput.h"
#include "PosixFileSystem.h"
#include "TradesCommand.h"

// std
#include <iostream>
#include <ostream>

// POSIX
#include <unistd.h>

int main(int argc, char** argv)
{
    quendle::FdOutput buffer(STDOUT_FILENO);
    std::ostream out(&buffer);
    quendle::TradesCommand command(quendle::PosixFileSystem::instance(), std::cin, out, std::cerr);
    // The command says itself when standard output failed.
    return command.run(argc, argv);
}
