// ours
#include "ListMatch.h"

// std
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace quendle {

namespace {

    // Turns a typed text into one row of a list, or into an error that names candidates. find()
    // folds the text and tries it as a row number, then as an equal folded name, then, if no
    // folded name is equal, as an equal squeezed one. Only when none of these settles on a single
    // row does it gather rows for the message, by containment first and by edit distance last. The
    // included tables drive the folding and squeezing, and their lookups need runs that are sorted
    // and don't overlap. Nothing is kept between calls.
    struct FoldRun {
        char32_t first;
        char32_t last;
        // A byte offset into kFoldText, from which folded() appends `length` bytes. The place of a
        // code point within its run is not used, so the whole run shares one replacement.
        std::uint32_t at;
        std::uint32_t length;
    };

    // Both ends belong to the run, as isSeparator() tests `c <= last`; a lone separator has
    // `first` equal to `last`.
    struct SeparatorRun {
        char32_t first;
        char32_t last;
    };

// kFoldRuns, sorted by code point, kFoldText, and kSeparatorRuns, sorted.
#include "FoldTable.inc"

    // Enough to pick from without burying the message.
    constexpr std::size_t kMostCandidates = 12;

    // Decides whether find() takes the text as a row number. A sign, a blank or a point makes it a
    // name, so "-1" is looked up as one.
    bool allDigits(std::string_view text)
    {
        if (text.empty())
            return false;
        for (char c : text) {
            if (c < '0' || c > '9')
                return false;
        }
        return true;
    }

    // The code point at `at` and its length in bytes; a byte that starts no
    // well-formed UTF-8 sequence reads as itself, length 1, value -1.
    std::pair<long, std::size_t> decode(std::string_view text, std::size_t at)
    {
        // Plain char may be signed; without the cast a byte from 0x80 up could turn negative and
        // pass for ASCII in the test below.
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
        const unsigned char lead = byte(at);
        if (lead < 0x80)
            return { lead, 1 };
        std::size_t length = 0;
        long value = 0;
        // The smallest value that needs this many bytes. An overlong form such as C0 80 would
        // decode to 0, which is below 0x80, and is refused at the end.
        long least = 0;
        // The leading one bits of the first byte give the length, and its remaining bits are the
        // top of the value.
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            value = lead & 0x1F;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            value = lead & 0x0F;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            value = lead & 0x07;
            least = 0x10000;
        } else {
            // A continuation byte (10xxxxxx) or a byte from 0xF8 up can't begin a sequence.
            return { -1, 1 };
        }
        // The text ends inside the sequence. This has to come before the loop, which would
        // otherwise read past the end.
        if (at + length > text.size())
            return { -1, 1 };
        for (std::size_t i = 1; i < length; ++i) {
            if ((byte(at + i) & 0xC0) != 0x80)
                return { -1, 1 };
            // Each further byte adds six bits: for C3 A9 (é), 3 << 6 | 0x29 gives 0xE9.
            value = value << 6 | (byte(at + i) & 0x3F);
        }
        // Overlong forms, values beyond Unicode's last code point and surrogates are well shaped
        // but not valid UTF-8.
        if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return { -1, 1 };
        return { value, length };
    }

    // Lets distance() and nearest() count characters rather than bytes: "é" is one edit from "e"
    // though it takes two bytes. A byte 0xFF outside any sequence becomes -1 - 255 = -256.
    std::vector<long> codePoints(std::string_view text)
    {
        std::vector<long> out;
        for (std::size_t at = 0; at < text.size();) {
            const auto [value, length] = decode(text, at);
            // A stray byte stays distinct from every code point.
            out.push_back(value >= 0 ? value : -1 - static_cast<unsigned char>(text[at]));
            at += length;
        }
        return out;
    }

    // The run that holds `c`, or null if the table has none. upper_bound finds the first run that
    // starts after `c`, so only the run before it can hold `c`; its end must still be checked,
    // since `c` may lie in a gap.
    const FoldRun* foldRun(long c)
    {
        const auto end = std::end(kFoldRuns);
        const auto run = std::upper_bound(std::begin(kFoldRuns), end, c,
            [](long value, const FoldRun& r) { return value < static_cast<long>(r.first); });
        // Every run starts after `c`, so there is no run before this one to step back to.
        if (run == std::begin(kFoldRuns))
            return nullptr;
        const FoldRun* candidate = std::prev(run);
        return c <= static_cast<long>(candidate->last) ? candidate : nullptr;
    }

    // The same search as foldRun(). The comparison with begin must stay on the left of &&, as it
    // keeps std::prev from stepping before the table.
    bool isSeparator(long c)
    {
        const auto end = std::end(kSeparatorRuns);
        const auto run = std::upper_bound(std::begin(kSeparatorRuns), end, c,
            [](long value, const SeparatorRun& r) { return value < static_cast<long>(r.first); });
        return run != std::begin(kSeparatorRuns) && c <= static_cast<long>(std::prev(run)->last);
    }

    // A folded text without its spaces and punctuation.
    std::string squeeze(std::string_view text)
    {
        std::string out;
        out.reserve(text.size());
        for (std::size_t at = 0; at < text.size();) {
            const auto [c, length] = decode(text, at);
            // The two signs are handled ahead of the separator test and become letters, so
            // "nidoran♀" and "nidoran-f" share the key "nidoranf". The letters are lower case
            // because the text is expected to be folded already. Stray bytes are kept.
            if (c == 0x2640)
                out += 'f';
            else if (c == 0x2642)
                out += 'm';
            else if (c < 0 || !isSeparator(c))
                out.append(text.substr(at, length));
            at += length;
        }
        return out;
    }

    bool isApostrophe(long c)
    {
        // Left and right single quotation marks, the modifier letter apostrophe.
        return c == 0x2018 || c == 0x2019 || c == 0x02BC;
    }

    // Returns a view into the caller's text, valid only as long as that text is. Blanks in front
    // stay.
    std::string_view trimmed(std::string_view text)
    {
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        return text;
    }

    // Writes the rows for a message as number and name, separated by commas. Of 15 rows the first
    // 12 are written out, followed by " and 3 more". Each number must be a valid index into
    // `list`.
    std::string listed(const std::vector<std::string_view>& list, const std::vector<int>& rows)
    {
        std::string text;
        for (std::size_t i = 0; i < rows.size() && i < kMostCandidates; ++i) {
            if (!text.empty())
                text += ", ";
            text += std::to_string(rows[i]) + " ";
            text += trimmed(list[static_cast<std::size_t>(rows[i])]);
        }
        if (rows.size() > kMostCandidates)
            text += " and " + std::to_string(rows.size() - kMostCandidates) + " more";
        return text;
    }

    // The rows close enough to be what was meant: a third of the name's
    // length in edits, at least one, nearest first.
    std::vector<int> nearest(const std::vector<std::string>& names, const std::string& wanted)
    {
        const std::size_t length = codePoints(wanted).size();
        // The allowance grows with the length: 9 code points allow 3 edits and 4 allow 1. For 1 or
        // 2 the division gives 0, which max raises to 1.
        const std::size_t most = std::max<std::size_t>(1, length / 3);
        std::vector<std::pair<std::size_t, int>> close;
        for (std::size_t row = 0; row < names.size(); ++row) {
            const std::size_t edits = ListMatch::distance(names[row], wanted);
            if (edits <= most)
                close.emplace_back(edits, static_cast<int>(row));
        }
        // Pairs compare by edits first and by row second, so equally near rows come out in list
        // order.
        std::sort(close.begin(), close.end());
        std::vector<int> rows;
        for (std::size_t i = 0; i < close.size() && i < ListMatch::kMostNearest; ++i)
            rows.push_back(close[i].second);
        return rows;
    }

} // namespace

std::string ListMatch::shown(const GameList& list, int row)
{
    return std::string(trimmed(list.row(row)));
}

std::string ListMatch::folded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto [c, length] = decode(text, at);
        // ASCII is settled by these first two branches without a table search.
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
        } else if (c >= 0 && c < 0x80) {
            out += static_cast<char>(c);
        } else if (isApostrophe(c)) {
            out += '\'';
        } else if (const FoldRun* run = c >= 0 ? foldRun(c) : nullptr) {
            out.append(kFoldText + run->at, run->length);
        } else {
            // Reached by code points without a run and by stray bytes, for which `c` is -1 and
            // `length` 1; both are copied byte for byte.
            out.append(text.substr(at, length));
        }
        at += length;
    }
    // Trimming the result rather than the input also removes a blank that a replacement leaves at
    // either end. A text of blanks alone becomes empty, which find() treats as nothing given.
    const auto first = out.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = out.find_last_not_of(" \t");
    return out.substr(first, last - first + 1);
}

// Folding has to come first, since squeeze() leaves case and accents as they are.
std::string ListMatch::squeezed(std::string_view text) { return squeeze(folded(text)); }

// "?" and "!" differ when folded but both squeeze to nothing, so an empty key must not count as a
// match.
bool ListMatch::sameName(std::string_view a, std::string_view b)
{
    const std::string first = folded(a);
    const std::string second = folded(b);
    if (first == second)
        return true;
    const std::string key = squeeze(first);
    return !key.empty() && key == squeeze(second);
}

// Levenshtein distance with two rows of the table: previous[j] is the cost of turning the first i
// - 1 code points of `a` into the first j of `b`. Nothing is folded here, so a difference in case
// counts as an edit.
std::size_t ListMatch::distance(std::string_view a, std::string_view b)
{
    const std::vector<long> from = codePoints(a);
    const std::vector<long> to = codePoints(b);
    std::vector<std::size_t> previous(to.size() + 1);
    std::vector<std::size_t> current(to.size() + 1);
    for (std::size_t j = 0; j <= to.size(); ++j)
        previous[j] = j;
    for (std::size_t i = 1; i <= from.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= to.size(); ++j) {
            const std::size_t replace = previous[j - 1] + (from[i - 1] == to[j - 1] ? 0 : 1);
            current[j] = std::min({ previous[j] + 1, current[j - 1] + 1, replace });
        }
        // The finished row becomes `previous` and the old one is overwritten in the next round.
        // The result is therefore read from `previous`, which also holds the right answer when `a`
        // is empty.
        std::swap(previous, current);
    }
    return previous[to.size()];
}

// Rows are collected in order from 0, so the row number found is also the game list's own.
ListMatch::Result ListMatch::find(
    const GameList& list, std::string_view what, std::string_view text)
{
    std::vector<std::string_view> rows;
    rows.reserve(static_cast<std::size_t>(list.rowCount()));
    for (int row = 0; row < list.rowCount(); ++row)
        rows.push_back(list.row(row));
    return find(rows, what, text);
}

// Sets either `row` or `error`. A text of digits alone is taken only as a row number, so a row
// whose name is just digits can't be reached by that name.
ListMatch::Result ListMatch::find(
    const std::vector<std::string_view>& list, std::string_view what, std::string_view text)
{
    const int count = static_cast<int>(list.size());
    Result result;
    const std::string wanted = folded(text);
    if (wanted.empty()) {
        result.error = "no " + std::string(what) + " given (a row number or a name)";
        return result;
    }
    if (allDigits(wanted)) {
        // Nine digits stay below 1000000000 and fit an int; anything longer becomes -1 and is
        // refused before stoll could overflow. With 100 rows, "99" is found and "100" is refused.
        const long long number = wanted.size() > 9 ? -1 : std::stoll(wanted);
        if (number >= 0 && number < count) {
            result.row = static_cast<int>(number);
            return result;
        }
        result.error = "the " + std::string(what) + " list has no row " + wanted + " (rows 0 to "
            + std::to_string(count - 1) + ")";
        return result;
    }
    std::vector<std::string> names;
    std::vector<int> exact;
    for (std::string_view row : list) {
        names.push_back(folded(row));
        // The name was just added, so its index is the row number.
        if (names.back() == wanted)
            exact.push_back(static_cast<int>(names.size() - 1));
    }
    if (exact.size() == 1) {
        result.row = exact.front();
        return result;
    }
    // Spelled otherwise: the rows again without spaces and punctuation.
    const std::string key = squeeze(wanted);
    std::vector<std::string> keys;
    std::vector<int> partial;
    // When several folded names are equal, squeezing can't tell them apart, so they go straight to
    // the error as duplicates.
    if (exact.empty()) {
        for (int row = 0; row < count; ++row) {
            const std::string& name = names[static_cast<std::size_t>(row)];
            keys.push_back(squeeze(name));
            // An empty key has to be excluded here and below: each name contains the empty string,
            // so all rows would become candidates.
            if (!key.empty() && keys.back() == key)
                exact.push_back(row);
            else if (name.find(wanted) != std::string::npos
                || (!key.empty() && keys.back().find(key) != std::string::npos))
                partial.push_back(row);
        }
        if (exact.size() == 1) {
            result.row = exact.front();
            return result;
        }
    }
    const std::string quoted = "\"" + std::string(text) + "\"";
    const std::string missed = "no " + std::string(what) + " is named " + quoted;
    if (exact.size() > 1) {
        result.error = quoted + " names " + std::to_string(exact.size()) + " rows of the "
            + std::string(what) + " list: " + listed(list, exact) + "; give the row number";
    } else if (!partial.empty()) {
        result.error = missed + "; rows that contain it: " + listed(list, partial);
    } else if (const auto close = key.empty() ? nearest(names, wanted) : nearest(keys, key);
               !close.empty()) {
        // `exact` is empty by now, so `keys` has an entry for each row and its indexes are row
        // numbers. A text that squeezes to nothing is compared by its folded spelling instead.
        result.error = missed + "; the nearest: " + listed(list, close);
    } else {
        result.error = missed;
    }
    return result;
}

} // namespace quendle
