#pragma once

// ours
#include "FileError.h"
#include "FileSpan.h"

// std
#include <optional>
#include <string>
#include <utility>

namespace quendle {

// What a look-up in the ROM's own tables came to. Only Found carries a span;
// NotFound, NoFileTable and Damaged say why in `reason`, ReadFailed carries
// the file layer's error.
struct SpanLookup {
    enum class Kind { Found, NotFound, NoFileTable, Damaged, ReadFailed };

    Kind kind = Kind::NotFound;
    FileSpan span;
    std::string reason;
    std::optional<FileError> error;

    static SpanLookup found(FileSpan span) { return { Kind::Found, span, {}, std::nullopt }; }
    static SpanLookup notFound(std::string why)
    {
        return { Kind::NotFound, {}, std::move(why), std::nullopt };
    }
    static SpanLookup noFileTable(std::string why)
    {
        return { Kind::NoFileTable, {}, std::move(why), std::nullopt };
    }
    static SpanLookup damaged(std::string why)
    {
        return { Kind::Damaged, {}, std::move(why), std::nullopt };
    }
    static SpanLookup readFailed(FileError failure)
    {
        return { Kind::ReadFailed, {}, {}, std::move(failure) };
    }
};

} // namespace quendle
