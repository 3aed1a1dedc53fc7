#pragma once

// ours
#include "ByteSink.h"
#include "RomFile.h"

namespace quendle {

// A stream written onto the end of an open file, which grows with it.
class AppendingSink : public ByteSink {
public:
    explicit AppendingSink(RomFile& file, std::int64_t at = 0)
        : file_(file)
        , at_(at)
    {
    }

    Result write(const std::uint8_t* data, std::size_t count) override
    {
        const std::int64_t end = at_ + static_cast<std::int64_t>(count);
        if (auto failure = file_.resize(end))
            return failure;
        if (auto failure = file_.write(at_, data, count))
            return failure;
        at_ = end;
        return std::nullopt;
    }

private:
    RomFile& file_;
    std::int64_t at_;
};

} // namespace quendle
