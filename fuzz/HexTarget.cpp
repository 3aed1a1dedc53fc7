// ours
#include "HexTarget.h"
#include "HexNumber.h"

// std
#include <optional>
#include <vector>

namespace quendle {

namespace {

    using Bytes = std::vector<std::uint8_t>;

    // The plain model: pad odd text with a leading zero, then every pair must
    // be two hexadecimal digits.
    std::string padded(const std::string& text) { return text.size() % 2 ? "0" + text : text; }

    // Gives nullopt at the first character that is no hex digit, while empty text gives an empty
    // vector. "ABC" is read as "0ABC" and gives the bytes 0x0A and 0xBC.
    std::optional<Bytes> modelBytes(const std::string& text)
    {
        static const std::string digits = "0123456789abcdef";
        const std::string even = padded(text);
        Bytes bytes;
        // The padding makes the size even, so i + 1 stays inside the text.
        for (std::size_t i = 0; i < even.size(); i += 2) {
            int pair = 0;
            for (std::size_t j = i; j < i + 2; ++j) {
                char c = even[j];
                if (c >= 'A' && c <= 'F')
                    c = static_cast<char>(c - 'A' + 'a');
                const auto at = digits.find(c);
                if (at == std::string::npos)
                    return std::nullopt;
                pair = pair * 16 + static_cast<int>(at);
            }
            bytes.push_back(static_cast<std::uint8_t>(pair));
        }
        return bytes;
    }

} // namespace

std::string HexTarget::run(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto parsed = HexNumber::bytes(text);
    // An empty optional differs from one that holds an empty vector, so refusing a text and
    // reading it as no bytes count as different answers.
    if (parsed != modelBytes(text))
        return "HexNumber::bytes disagrees with the model\n";
    return {};
}

} // namespace quendle
