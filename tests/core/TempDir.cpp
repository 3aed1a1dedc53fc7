// ours
#include "TempDir.h"

// std
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace quendle {

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/quendle-test-XXXXXX";
    // mkdtemp fills in the X's within templ itself, so dir_ is copied only after the call
    // succeeds.
    if (!::mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    dir_ = templ;
}

TempDir::~TempDir()
{
    // Taking an error_code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

} // namespace quendle
