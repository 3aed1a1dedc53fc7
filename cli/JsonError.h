#pragma once

// std
#include <string>

// nlohmann
#include <nlohmann/json.hpp>

namespace quendle {

// A JSON library failure in plain words: where in the text, and what was
// wrong or expected, without the library's own numbering.
class JsonError {
public:
    static std::string describe(
        const nlohmann::ordered_json::exception& error, const std::string& text);
};

} // namespace quendle
