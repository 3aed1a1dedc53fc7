// ours
#include "WritePlan.h"
#include "Journal.h"

// std
#include <algorithm>

namespace quendle {

// Trims equal bytes off both ends and keeps the rest as one run. With 1 2 3 4 becoming 1 9 3 8 at
// offset 100, the run starts at 101 and 3 is returned, the unchanged middle byte included.
std::size_t WritePlan::change(std::int64_t offset, const std::vector<std::uint8_t>& before,
    const std::vector<std::uint8_t>& after)
{
    const auto first = std::mismatch(before.begin(), before.end(), after.begin()).first;
    if (first == before.end())
        return 0;
    const auto last = std::mismatch(before.rbegin(), before.rend(), after.rbegin()).first;
    const auto from = first - before.begin();
    const auto to = before.rend() - last;
    Run run;
    run.offset = offset + from;
    run.before.assign(before.begin() + from, before.begin() + to);
    run.after.assign(after.begin() + from, after.begin() + to);
    runs_.push_back(std::move(run));
    return static_cast<std::size_t>(to - from);
}

void WritePlan::sort()
{
    std::sort(
        runs_.begin(), runs_.end(), [](const Run& a, const Run& b) { return a.offset < b.offset; });
}

bool WritePlan::needsJournal() const
{
    // A single run still needs a journal when it spans more than one piece; an empty plan needs
    // none.
    return runs_.size() > 1
        || (runs_.size() == 1
            && Journal::pieceCount(runs_.front().offset, runs_.front().after.size()) > 1);
}

} // namespace quendle
