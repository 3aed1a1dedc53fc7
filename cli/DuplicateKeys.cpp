// ours
#include "DuplicateKeys.h"

// std
#include <set>
#include <vector>

// nlohmann
#include <nlohmann/json.hpp>

namespace quendle {

namespace {

    using json = nlohmann::ordered_json;

    // The keys of each object still open; values are only passed over.
    class KeyCheck : public nlohmann::json_sax<json> {
    public:
        // Set when a key is refused; it is what tells a duplicate from a syntax error, as both
        // stop the parse.
        std::optional<std::string> duplicate;

        bool null() override { return true; }
        bool boolean(bool) override { return true; }
        bool number_integer(number_integer_t) override { return true; }
        bool number_unsigned(number_unsigned_t) override { return true; }
        bool number_float(number_float_t, const string_t&) override { return true; }
        bool string(string_t&) override { return true; }
        bool binary(binary_t&) override { return true; }
        bool start_object(std::size_t) override
        {
            // Each object has its own set, so {"a": {"a": 1}} has no duplicate, while in {"a":
            // {"a": 1}, "a": 2} the outer set meets its second "a" once the inner one is gone.
            open_.emplace_back();
            return true;
        }
        bool key(string_t& name) override
        {
            // A key only ever follows the start of the object it belongs to.
            if (!open_.back().insert(name).second) {
                duplicate = name;
                // Stops the parse, so the first duplicate in the text is the one kept.
                return false;
            }
            return true;
        }
        bool end_object() override
        {
            open_.pop_back();
            return true;
        }
        // Arrays open no set: keys belong to objects only, and the enclosing object's set stays
        // last.
        bool start_array(std::size_t) override { return true; }
        bool end_array() override { return true; }
        bool parse_error(
            std::size_t, const std::string&, const nlohmann::detail::exception&) override
        {
            return false;
        }

    private:
        std::vector<std::set<std::string>> open_;
    };

} // namespace

std::optional<std::string> DuplicateKeys::first(const std::string& text)
{
    KeyCheck check;
    // The returned flag is not needed: `duplicate` stays empty unless a key was repeated before
    // the parse ended.
    json::sax_parse(text, &check);
    return check.duplicate;
}

} // namespace quendle
