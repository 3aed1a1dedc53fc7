// ours
#include "ListMatch.h"

// std
#include <cctype>
#include <vector>

namespace quendle {

namespace {

    // Enough to pick from without burying the message.
    constexpr std::size_t kMostCandidates = 12;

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

    std::string listed(const GameList& list, const std::vector<int>& rows)
    {
        std::string text;
        for (std::size_t i = 0; i < rows.size() && i < kMostCandidates; ++i) {
            if (!text.empty())
                text += ", ";
            text += std::to_string(rows[i]) + " " + ListMatch::shown(list, rows[i]);
        }
        if (rows.size() > kMostCandidates)
            text += " and " + std::to_string(rows.size() - kMostCandidates) + " more";
        return text;
    }

} // namespace

std::string ListMatch::shown(const GameList& list, int row)
{
    std::string_view text = list.row(row);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text);
}

std::string ListMatch::folded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    static constexpr std::string_view kRightQuote = "\xE2\x80\x99";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, kRightQuote.size()) == kRightQuote) {
            out += '\'';
            i += kRightQuote.size() - 1;
            continue;
        }
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    }
    const auto first = out.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = out.find_last_not_of(" \t");
    return out.substr(first, last - first + 1);
}

ListMatch::Result ListMatch::find(
    const GameList& list, std::string_view what, std::string_view text)
{
    Result result;
    const std::string wanted = folded(text);
    if (wanted.empty()) {
        result.error = "no " + std::string(what) + " given (a row number or a name)";
        return result;
    }
    if (allDigits(wanted)) {
        const long long number = wanted.size() > 9 ? -1 : std::stoll(wanted);
        if (list.hasRow(number)) {
            result.row = static_cast<int>(number);
            return result;
        }
        result.error = "the " + std::string(what) + " list has no row " + wanted + " (rows 0 to "
            + std::to_string(list.rowCount() - 1) + ")";
        return result;
    }
    std::vector<int> exact;
    std::vector<int> partial;
    for (int row = 0; row < list.rowCount(); ++row) {
        const std::string name = folded(list.row(row));
        if (name == wanted)
            exact.push_back(row);
        else if (name.find(wanted) != std::string::npos)
            partial.push_back(row);
    }
    if (exact.size() == 1) {
        result.row = exact.front();
        return result;
    }
    const std::string quoted = "\"" + std::string(text) + "\"";
    if (exact.size() > 1) {
        result.error = quoted + " names " + std::to_string(exact.size()) + " rows of the "
            + std::string(what) + " list: " + listed(list, exact) + "; give the row number";
    } else if (!partial.empty()) {
        result.error = "no " + std::string(what) + " is named " + quoted
            + "; rows that contain it: " + listed(list, partial);
    } else {
        result.error = "no " + std::string(what) + " is named " + quoted;
    }
    return result;
}

} // namespace quendle
