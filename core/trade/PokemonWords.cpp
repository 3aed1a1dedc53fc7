// ours
#include "PokemonWords.h"
#include "TextCodec.h"

// std
#include <algorithm>
#include <iterator>

namespace quendle {

namespace {

#include "TextCaseRows.inc"

} // namespace

// The bytes are checked by MessageFile::decode, and its wording of a failure goes to the caller
// unchanged through `problem`.
std::optional<PokemonWords> PokemonWords::read(
    const std::vector<std::uint8_t>& bank, std::string& problem)
{
    auto file = MessageFile::decode(bank.data(), bank.size(), problem);
    if (!file)
        return std::nullopt;
    return PokemonWords(std::move(*file));
}

std::string PokemonWords::word(int species) const
{
    // Entry 0 is refused even though the bank may hold one; the lower test runs first because a
    // negative number cast to size_t would turn huge.
    if (species <= 0 || static_cast<std::size_t>(species) >= file_.texts().size())
        return {};
    return TextCodec::decode(upperCased(file_.texts()[static_cast<std::size_t>(species)]));
}

PokemonWords::Codes PokemonWords::upperCased(const Codes& codes)
{
    Codes out;
    out.reserve(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // A control's command and parameters are numbers, not characters.
        if (codes[i] == 0xFFFE && i + 2 < codes.size()) {
            // Four codes 0xFFFE, 0x0100, 1, 5 at i = 0 give end = 0 + 3 + 1 = 4; a count that runs
            // past the text is cut to its size.
            const std::size_t end = std::min(codes.size(), i + 3 + codes[i + 2]);
            out.insert(out.end(), codes.begin() + static_cast<std::ptrdiff_t>(i),
                codes.begin() + static_cast<std::ptrdiff_t>(end));
            // The loop's own ++i then lands on `end`.
            i = end - 1;
            continue;
        }
        // The binary search needs kUpperCase sorted ascending by its first column. A code without
        // a row is copied as it is.
        const auto row = std::lower_bound(std::begin(kUpperCase), std::end(kUpperCase), codes[i],
            [](const std::uint16_t(&pair)[2], std::uint16_t code) { return pair[0] < code; });
        out.push_back(row != std::end(kUpperCase) && (*row)[0] == codes[i] ? (*row)[1] : codes[i]);
    }
    return out;
}

} // namespace quendle
