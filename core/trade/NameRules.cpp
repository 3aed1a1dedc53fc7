// ours
#include "NameRules.h"
#include "Language.h"
#include "TextCharacters.h"
#include "TextCodec.h"

namespace quendle {

namespace {

    // Judges whether a game can show a name, by its characters and its length. check() encodes the
    // text once, tests each code against the script of the game's language, and then counts the
    // codes against the limit for that kind of name. The first problem met is the one reported,
    // and an empty string means the name passes.
    constexpr std::uint32_t kJapanese = 1;
    constexpr std::uint32_t kKorean = 8;

    bool japanese(std::uint16_t code) { return code >= 0x0001 && code <= 0x00FF; }
    bool western(std::uint16_t code) { return code >= 0x0100 && code <= 0x01FF; }
    bool hangul(std::uint16_t code) { return code >= 0x0400 && code <= 0x0DFF; }

    // The half-width Western letters: A to Z, a to z, then À to º, the
    // accented ones, the ligatures and the ordinals, all but × and ÷.
    bool westernLetter(std::uint16_t code)
    {
        return code >= 0x012B && code <= 0x01A4 && code != 0x0176 && code != 0x0196;
    }

    // ㊚ and ㊛: the Western texts name a gendered species with them
    // ("DRAGONAIR㊛" in HeartGold and SoulSilver's bank 634).
    bool genderSign(std::uint16_t code) { return code == 0x00EE || code == 0x00EF; }

    std::string characters(std::size_t n)
    {
        return std::to_string(n) + (n == 1 ? " character" : " characters");
    }

} // namespace

NameRules::NameRules(const GameInfo& game)
    : language_(game.language)
    , nicknameLimit_(game.nicknameLimit)
    , trainerLimit_(game.trainerLimit)
{
}

std::size_t NameRules::limit(Kind kind) const
{
    return kind == Kind::Nickname ? nicknameLimit_ : trainerLimit_;
}

bool NameRules::allowedIn(std::uint32_t language, std::uint16_t code)
{
    if (!Language::isValid(language) || TextCharacters::character(code) == nullptr)
        return false;
    if (language == kJapanese)
        return japanese(code);
    // Hangul passes outright, while a Western code passes only if it is no letter: 0130 lies in
    // the letter range and is refused, 0176 is one of its two exceptions and is let through.
    if (language == kKorean)
        return hangul(code) || (western(code) && !westernLetter(code));
    return western(code) || genderSign(code);
}

std::string NameRules::check(Kind kind, const std::string& name) const
{
    if (name.empty())
        return "is empty: a name needs at least one character.";
    std::string problem;
    const auto codes = TextCodec::encode(name, problem);
    if (!codes)
        return "cannot be written: " + problem + ".";
    // Characters are tested before the length, so a name that is both too long and in the wrong
    // script is reported for its first wrong character.
    for (const std::uint16_t code : *codes) {
        if (!allowedIn(language_, code))
            return "cannot be written: the character \""
                + std::string(TextCharacters::character(code)) + "\" is not one the game's "
                + std::string(Language::name(language_)) + " texts use.";
    }
    // The count is of encoded codes, not of the string's bytes, so an accented letter stored in
    // several bytes is not counted once for each byte.
    if (codes->size() > limit(kind))
        return "has " + characters(codes->size()) + "; the game shows at most "
            + std::to_string(limit(kind)) + ".";
    return {};
}

} // namespace quendle
