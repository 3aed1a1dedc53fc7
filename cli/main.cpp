// The command-line program: the trades of a ROM from a terminal or a script.

// ours
#include "PosixFileSystem.h"
#include "TradesCommand.h"

// std
#include <iostream>

int main(int argc, char** argv)
{
    quendle::TradesCommand command(
        quendle::PosixFileSystem::instance(), std::cin, std::cout, std::cerr);
    return command.run(argc, argv);
}
