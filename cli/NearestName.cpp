// ours
#include "NearestName.h"

// std
#include <algorithm>

namespace quendle {

namespace {

    // Suggests the name a mistyped word probably meant, or nothing. among() compares without
    // leading dashes, keeps the nearest name that distance() puts within the allowed slips, and
    // falls back on a name that begins with the word. A word that equals a compared name once the
    // dashes are gone gets no suggestion.
    std::string_view undashed(std::string_view name)
    {
        while (!name.empty() && name.front() == '-')
            name.remove_prefix(1);
        return name;
    }

} // namespace

std::size_t NearestName::distance(std::string_view a, std::string_view b)
{
    // Three rows of the table are all that the swap of two letters looks back on.
    std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        last[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({ last[j] + 1, row[j - 1] + 1, last[j - 1] + change });
            // Swapped neighbours cost one slip: "ab" to "ba" gives before[0] + 1 = 1, where two
            // replacements would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], before[j - 2] + 1);
        }
        // Afterwards `before` holds row i - 1, `last` holds row i, and `row` is the oldest, free
        // to be overwritten.
        before.swap(last);
        last.swap(row);
    }
    return last[b.size()];
}

std::optional<std::string> NearestName::among(
    std::string_view word, const std::vector<std::string>& names)
{
    const std::string_view bare = undashed(word);
    if (bare.empty())
        return std::nullopt;
    const std::size_t allowed = bare.size() <= 4 ? 1 : 2;
    std::optional<std::string> best;
    // Starting one above the allowance makes `d < bestDistance` enforce the limit too; on a tie
    // the earlier name stays.
    std::size_t bestDistance = allowed + 1;
    std::vector<const std::string*> starting;
    for (const std::string& name : names) {
        // A short option is never what a long one meant, nor the other way round.
        if ((word.substr(0, 2) == "--") != (std::string_view(name).substr(0, 2) == "--"))
            continue;
        const std::string_view other = undashed(name);
        if (other == bare)
            return std::nullopt;
        if (bare.size() >= 3 && other.substr(0, bare.size()) == bare)
            starting.push_back(&name);
        const std::size_t d = distance(bare, other);
        if (d < bestDistance) {
            bestDistance = d;
            best = name;
        }
    }
    if (best)
        return best;
    // Two names with the same start would leave only a guess.
    if (starting.size() == 1)
        return *starting.front();
    return std::nullopt;
}

} // namespace quendle
