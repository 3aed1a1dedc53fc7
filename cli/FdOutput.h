#pragma once

// std
#include <array>
#include <streambuf>

namespace quendle {

// A stream buffer that writes to a file descriptor as it fills, so that a
// long output never waits in memory, and that keeps the system's reason when
// a write fails (a full disk, a closed pipe).
class FdOutput : public std::streambuf {
public:
    explicit FdOutput(int fd)
        : fd_(fd)
    {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }
    ~FdOutput() override { sync(); }

    // 0 while every write went through, else the errno of the first that failed.
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool drain();

    int fd_;
    int error_ = 0;
    // Left unset: zeroing it would touch sixteen pages of stack that a short
    // output never reaches.
    std::array<char, 64 * 1024> buffer_;
};

} // namespace quendle
