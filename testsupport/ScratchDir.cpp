// ours
#include "ScratchDir.h"

// std
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

// POSIX
#include <unistd.h>

namespace quendle {

// Creates a uniquely named folder on construction and deletes it with the object.
ScratchDir::ScratchDir(const std::string& base)
{
    std::string root = base;
    if (root.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        // A TMPDIR that is set but empty counts as unset.
        root = tmp && *tmp ? tmp : "/tmp";
    }
    std::string templ = root + "/quendle-scratch-XXXXXX";
    // mkdtemp() writes the final name over the X's in templ.
    if (!::mkdtemp(templ.data()))
        throw std::runtime_error("cannot make a scratch folder under " + root);
    dir_ = templ;
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir_, ignored);
}

std::string ScratchDir::memoryBase()
{
    if (::access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    return {};
}

} // namespace quendle
