#pragma once

// ours
#include "GameTable.h"

// std
#include <cstddef>
#include <cstdint>
#include <string>

namespace quendle {

// What a trade's names may hold in one game's ROMs: how many characters, and
// which characters, those of the script its language writes. A name in
// characters the ROM's own texts never use would show, but as something no
// player of that game could have typed.
//
//   Japanese: the full-width table, 0001 to 00FF (kana, full-width Latin
//     letters and digits, punctuation); no half-width Western character.
//   Korean: Hangul and jamo, 0400 to 0DFF, with the half-width digits,
//     punctuation and symbols the Korean texts borrow; no Latin letter.
//   English, French, Italian, German, Spanish: the half-width Western table,
//     0100 to 01FF, and the two full-width gender signs (00EE, 00EF) their
//     texts write after a species name.
class NameRules {
public:
    enum class Kind { Nickname, Trainer };

    explicit NameRules(const GameInfo& game);

    std::uint32_t language() const { return language_; }
    std::size_t limit(Kind kind) const;

    // Whether the texts of language `language` write `code`; false for a
    // number that is no language.
    static bool allowedIn(std::uint32_t language, std::uint16_t code);

    // Why the game could not show `name` as this kind of name; empty when it
    // can. The reason reads after the name's label: "has 6 characters; ...".
    std::string check(Kind kind, const std::string& name) const;

private:
    std::uint32_t language_;
    std::size_t nicknameLimit_;
    std::size_t trainerLimit_;
};

} // namespace quendle
