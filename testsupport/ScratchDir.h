#pragma once

// std
#include <string>

namespace quendle {

// A fresh folder for one test's or one fuzzing process's files, removed with
// everything in it. `base` empty: $TMPDIR, else /tmp.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& base = {});
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return dir_; }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // A memory-backed base when the system has one: fdatasync costs nothing
    // there, which matters to a fuzzer running thousands of saves a second.
    static std::string memoryBase();

private:
    std::string dir_;
};

} // namespace quendle
