// ours
#include "FieldInput.h"
#include "GameList.h"
#include "IdNumber.h"
#include "Language.h"
#include "ListMatch.h"

// std
#include <climits>
#include <cmath>
#include <cstdio>

namespace quendle {

namespace {

    // Turns typed text or a document's numbers into a field value or an error message. Record
    // fields end in one check against the game's record format, so a value obeys the same limits
    // whichever way it came in. Text is first matched by what the field expects, such as a list
    // row or a word, and some fields then fall back to a plain number.
    FieldInput::Result checked(const GameInfo& game, RecordField field, long long value)
    {
        FieldInput::Result result;
        if (auto problem = TradeRecord::check(field, value, game.recordFormat()))
            result.error = *problem;
        else
            result.value = static_cast<std::uint32_t>(value);
        return result;
    }

    FieldInput::Result failed(std::string error)
    {
        FieldInput::Result result;
        result.error = std::move(error);
        return result;
    }

    std::string subject(RecordField field) { return std::string(TradeRecord::info(field).subject); }

    const char* const kIdRule = " must be a number between 0 and 65535 (fractions are rounded, "
                                "an exact half upwards).";

} // namespace

std::optional<long long> FieldInput::integer(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // The sign is already gone, so "-0x1F" reads as -31. A bare "0x" is too short for the prefix
    // and fails on its x as a decimal digit.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    unsigned long long value = 0;
    bool overflow = false;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        // Tested before multiplying, so value never passes LLONG_MAX. After 922337203685477580 a
        // decimal 7 still fits, but an 8 sets the flag. The loop goes on, because a later
        // character that is no digit must still make the text no number.
        if (value > (static_cast<unsigned long long>(LLONG_MAX) - digit) / base)
            overflow = true;
        else
            value = value * base + digit;
    }
    // Too large is still a number: it is clamped to the end of the range, which leaves the field's
    // range check to judge it.
    if (overflow)
        return negative ? LLONG_MIN : LLONG_MAX;
    const auto magnitude = static_cast<long long>(value);
    return negative ? -magnitude : magnitude;
}

FieldInput::Result FieldInput::fromNumber(const GameInfo& game, RecordField field, long long value)
{
    return checked(game, field, value);
}

FieldInput::Result FieldInput::fromFraction(const GameInfo& game, RecordField field, double value)
{
    // Goes through text so that IdNumber applies the same rounding rule as for typed input.
    // Seventeen significant digits are enough to identify a double exactly.
    if (field == RecordField::Id) {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", value);
        return fromText(game, field, text);
    }
    // 25.0 passes as 25 and 25.5 is refused, as are infinities and NaN. The bound of 1e18 lies
    // below LLONG_MAX, which keeps the cast defined.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e18)
        return checked(game, field, static_cast<long long>(value));
    return failed(subject(field) + " must be a whole number.");
}

FieldInput::Result FieldInput::fromText(
    const GameInfo& game, RecordField field, std::string_view text)
{
    switch (field) {
    case RecordField::OfferedSpecies:
    case RecordField::RequestedSpecies:
    case RecordField::HeldItem: {
        const bool item = field == RecordField::HeldItem;
        // The item list depends on the game's family; the species list does not. The matched row
        // number is itself the field value.
        const auto match
            = ListMatch::find(item ? GameList::items(game.family) : GameList::species(),
                item ? "held item" : "species", text);
        if (!match.row)
            return failed(subject(field) + ": " + match.error + ".");
        return checked(game, field, *match.row);
    }
    case RecordField::Id:
        if (const auto value = IdNumber::toFieldValue(text))
            return checked(game, field, *value);
        return failed(subject(field) + kIdRule);
    case RecordField::Language:
        // A word that is no language name falls through to the number parse below, so a numeric
        // code can be given as well.
        if (const auto number = Language::fromName(ListMatch::folded(text)))
            return checked(game, field, *number);
        break;
    case RecordField::TrainerGender: {
        const std::string word = ListMatch::folded(text);
        if (word == "male")
            return checked(game, field, 0);
        if (word == "female")
            return checked(game, field, 1);
        break;
    }
    default:
        break;
    }
    if (const auto number = integer(text))
        return checked(game, field, *number);
    // Checks a value chosen to be out of range just to get the field's rule as text, which then
    // follows the complaint about the input.
    if (const auto problem = TradeRecord::check(field, LLONG_MAX, game.recordFormat()))
        return failed("\"" + std::string(text) + "\" is no number. " + *problem);
    return failed(subject(field) + " takes a number.");
}

// A nature has no RecordField here, so the list match is the only check and the row becomes the
// value.
FieldInput::Result FieldInput::nature(std::string_view text)
{
    const auto match = ListMatch::find(GameList::natures(), "nature", text);
    if (!match.row)
        return failed("Nature: " + match.error + ".");
    Result result;
    result.value = static_cast<std::uint32_t>(*match.row);
    return result;
}

} // namespace quendle
