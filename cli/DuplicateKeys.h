#pragma once

// std
#include <optional>
#include <string>

namespace quendle {

// A JSON parser keeps the last of two equal keys of an object; a document
// that says two things about one field is refused instead. One pass over
// the text that builds nothing, in time linear in its length.
class DuplicateKeys {
public:
    // The first key, in the text's order, that an object of `text` gives
    // twice; none when there is none or `text` is no JSON.
    static std::optional<std::string> first(const std::string& text);
};

} // namespace quendle
