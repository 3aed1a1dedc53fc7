#pragma once

// ours
#include "MessageFile.h"

// std
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// The species as a ROM's own dialogue writes them: the names of its
// species-name bank, in the ROM's language and spelling, upper-cased as the
// games' texts write a species ("my MACHOLLO"). Scripts without case
// (kana, Hangul) stay as they are.
class PokemonWords {
public:
    using Codes = MessageFile::Codes;

    // From the bank's bytes; none, with `problem` saying why, when they are
    // not a message file.
    static std::optional<PokemonWords> read(
        const std::vector<std::uint8_t>& bank, std::string& problem);

    // Species `species`'s word, empty for 0 and numbers past the bank.
    std::string word(int species) const;
    std::size_t count() const { return file_.texts().size(); }

    // Each character with its upper case, where the games have one.
    static Codes upperCased(const Codes& codes);

private:
    explicit PokemonWords(MessageFile file)
        : file_(std::move(file))
    {
    }

    MessageFile file_;
};

} // namespace quendle
