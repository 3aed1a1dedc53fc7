// A main that needs the C++ runtime and does next to nothing with it: beside
// an empty C main it prices the runtime's loading, shared or linked in.

// std
#include <string>

int main(int argc, char** argv)
{
    const std::string name(argv[0]);
    return name.empty() && argc > 99;
}
