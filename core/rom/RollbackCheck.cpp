// ours
#include "RollbackCheck.h"

// std
#include <algorithm>
#include <cstring>
#include <functional>

namespace quendle {

namespace {

    // Read at a time while checking: a moved archive's run is megabytes.
    constexpr std::int64_t kBlock = 128 * Journal::kSector;

    // Judges, without writing, whether a journal's old bytes may go back into the ROM. decide()
    // checks the file's identity, its size and the layout of the journal's runs before it reads
    // any run; then checkRun() sorts each run's bytes into old, written by the commit, or foreign,
    // and checkGrowth() looks at the added bytes no run covers. Both read through scan() and
    // report foreign bytes through a shared optional string, apart from read errors. `restore` and
    // `truncateTo` are meant for the Apply verdict, and oldBytes() then gives the bytes for a
    // span.
    std::string hex(std::int64_t value)
    {
        static const char digits[] = "0123456789ABCDEF";
        std::string out;
        auto v = static_cast<std::uint64_t>(value);
        // The loop body runs before its test so that 0 still gives a digit, "0x0". Digits come out
        // lowest first and go in at the front: 26 yields A, then 1, hence "0x1A".
        do {
            out.insert(out.begin(), digits[v & 0xF]);
            v >>= 4;
        } while (v != 0);
        return "0x" + out;
    }

    // Calls `piece` for each part of [start, end) that lies in one sector,
    // with its bytes as the file holds them now; false from it stops.
    std::optional<FileError> scan(RomFile& file, std::int64_t start, std::int64_t end,
        const std::function<bool(std::int64_t, std::int64_t, const std::uint8_t*)>& piece)
    {
        std::vector<std::uint8_t> block;
        for (std::int64_t at = start; at < end;) {
            // Blocks end at multiples of kBlock in the file, not kBlock after the start. As kBlock
            // is a whole number of sectors, a block's end never splits a sector, and pieces come
            // out the same as if the range were read at once.
            const std::int64_t blockEnd = std::min(end, (at / kBlock + 1) * kBlock);
            block.resize(static_cast<std::size_t>(blockEnd - at));
            if (auto failure = file.read(at, block.data(), block.size()))
                return failure;
            for (std::int64_t from = at; from < blockEnd;) {
                const std::int64_t to
                    = std::min(blockEnd, (from / Journal::kSector + 1) * Journal::kSector);
                // A stop asked for by `piece` returns the same as a finished scan; callers tell
                // the two apart by `foreign`.
                if (!piece(from, to, block.data() + (from - at)))
                    return std::nullopt;
                from = to;
            }
            at = blockEnd;
        }
        return std::nullopt;
    }

    // One run: each sector piece holds the old bytes or the ones the commit
    // wrote (those go to `restore`), and the old bytes it did not write over
    // are as they were; else `foreign` says what was found.
    std::optional<FileError> checkRun(RomFile& file, const Journal& journal,
        const Journal::Run& run, std::int64_t size, std::vector<FileSpan>& restore,
        std::optional<std::string>& foreign)
    {
        const auto beforeEnd = run.offset + static_cast<std::int64_t>(run.beforeSize());
        const auto writtenEnd = run.offset + static_cast<std::int64_t>(run.written);
        // Old bytes where the run had them; past the old end, the zeros a
        // file grows with.
        const auto expected = [&](std::int64_t at) -> std::uint8_t {
            return at < beforeEnd ? run.before(static_cast<std::uint64_t>(at - run.offset)) : 0;
        };
        std::size_t sector = 0;
        const std::size_t firstOfRun = restore.size();
        // The file may still have its old size if the commit stopped before growing it, so the
        // scan ends at the real end of the file.
        const auto failure = scan(file, run.offset, std::min(writtenEnd, size),
            [&](std::int64_t from, std::int64_t to, const std::uint8_t* now) {
                // Counts pieces from the run's start, so k is the index of this piece's digest.
                // decide() has already checked that `sectors` has one for each piece of the
                // written range.
                const std::size_t k = sector++;
                const auto inRun = static_cast<std::size_t>(from - run.offset);
                const auto count = static_cast<std::size_t>(to - from);
                bool old = true;
                // Bytes the run stores outright are compared in one go; a piece that reaches
                // beyond them is checked byte by byte through expected().
                if (inRun + count <= run.bytes.size()) {
                    old = std::memcmp(now, run.bytes.data() + inRun, count) == 0;
                } else {
                    for (std::int64_t at = from; at < to && old; ++at)
                        old = now[at - from] == expected(at);
                }
                if (old)
                    return true;
                // Only a whole sector piece is checked against its digest; one
                // the end cuts short held old bytes before the growth.
                const std::int64_t pieceEnd
                    = std::min(writtenEnd, (from / Journal::kSector + 1) * Journal::kSector);
                const bool ours = to == pieceEnd
                    && Journal::digest(now, static_cast<std::size_t>(to - from)) == run.sectors[k];
                if (!ours) {
                    foreign = "the bytes at " + hex(from)
                        + " are neither those from before the "
                          "save nor those it wrote";
                    return false;
                }
                // Bytes past the old size need no restoring, as truncateTo cuts them off. With an
                // old size of 1010, a piece from 1000 to 1020 adds the span at 1000 of size 10.
                if (from < journal.sizeBefore) {
                    const std::int64_t end = std::min(to, journal.sizeBefore);
                    // Neighbouring pieces are joined, but not across runs: oldBytes() looks for a
                    // single run that holds the whole span and would return nothing for one that
                    // straddled two.
                    if (restore.size() > firstOfRun && restore.back().end() == from)
                        restore.back().size = end - restore.back().offset;
                    else
                        restore.push_back({ from, end - from });
                }
                return true;
            });
        if (failure || foreign || beforeEnd <= writtenEnd)
            return failure;
        // Old bytes the commit did not write over must be as they were.
        return scan(file, std::max(writtenEnd, run.offset), beforeEnd,
            [&](std::int64_t from, std::int64_t to, const std::uint8_t* now) {
                for (std::int64_t at = from; at < to; ++at) {
                    if (now[at - from] != expected(at)) {
                        foreign = "the bytes at " + hex(at) + " are not those from before the save";
                        return false;
                    }
                }
                return true;
            });
    }

    // What the commit grew the file by and wrote nothing into is still the
    // zeros it grew with, or another program has written there (`foreign`).
    std::optional<FileError> checkGrowth(RomFile& file, const Journal& journal, std::int64_t size,
        std::optional<std::string>& foreign)
    {
        // `at` is the end of what has been accounted for so far. It relies on the runs being in
        // order, which decide() checks first.
        std::int64_t at = journal.sizeBefore;
        const auto zeros = [&](std::int64_t from, std::int64_t to) -> std::optional<FileError> {
            return scan(
                file, from, to, [&](std::int64_t start, std::int64_t end, const std::uint8_t* now) {
                    for (std::int64_t i = start; i < end; ++i) {
                        if (now[i - start] != 0) {
                            foreign = "the bytes at " + hex(i)
                                + ", which the save added to the file, are not its own";
                            return false;
                        }
                    }
                    return true;
                });
        };
        for (const Journal::Run& run : journal.runs) {
            const auto writtenEnd = run.offset + static_cast<std::int64_t>(run.written);
            // A run that ends at or below `at` covers no new growth, and one with nothing written
            // leaves its place to the zero check.
            if (writtenEnd <= at || run.written == 0)
                continue;
            if (run.offset > at) {
                if (auto failure = zeros(at, std::min(run.offset, size)); failure || foreign)
                    return failure;
            }
            at = std::max(at, writtenEnd);
        }
        if (at < size)
            return zeros(at, size);
        return std::nullopt;
    }

} // namespace

RollbackCheck RollbackCheck::decide(const Journal& journal, const FileIdentity& rom, RomFile& file)
{
    RollbackCheck out;
    if (!journal.file.sameFile(rom)) {
        out.verdict = Verdict::OtherFile;
        out.reason = "it was written for another file (device "
            + std::to_string(journal.file.device) + ", inode " + std::to_string(journal.file.inode)
            + "; this ROM is device " + std::to_string(rom.device) + ", inode "
            + std::to_string(rom.inode) + ")";
        return out;
    }
    std::int64_t size = 0;
    if (auto failure = file.size(size)) {
        out.verdict = Verdict::ReadFailed;
        out.error = failure;
        return out;
    }
    const auto changed = [&out](std::string why) {
        out.verdict = Verdict::Changed;
        out.reason = std::move(why);
        out.restore.clear();
        return out;
    };
    if (size != journal.sizeBefore && size != journal.sizeAfter)
        return changed("it is now " + std::to_string(size) + " bytes long, and the save found it "
            + std::to_string(journal.sizeBefore) + " bytes long"
            + (journal.sizeAfter != journal.sizeBefore
                    ? " and made it " + std::to_string(journal.sizeAfter)
                    : std::string()));

    // A journal of one save has runs in order, apart, inside the sizes.
    std::int64_t lastEnd = 0;
    for (const Journal::Run& run : journal.runs) {
        const auto before = static_cast<std::int64_t>(run.beforeSize());
        const auto written = static_cast<std::int64_t>(run.written);
        // Runs must not overlap, old bytes must lie within the old size and written ones within
        // the new. A run may write more than it replaces just where its old bytes reach the old
        // end: with an old size of 1000, 100 old bytes at 900 may become 300, if the new size is
        // at least 1200, but 50 at 900 may not.
        const bool inside = run.offset >= lastEnd
            && (before == 0 || run.offset + before <= journal.sizeBefore)
            && run.offset + written <= journal.sizeAfter
            && (written <= before || run.offset + before >= journal.sizeBefore)
            && run.sectors.size() == Journal::pieceCount(run.offset, run.written);
        if (!inside)
            return changed("its runs do not lie where one save of a ROM of its sizes writes");
        lastEnd = run.offset + std::max(before, written);
    }

    const auto readFailed = [&out](std::optional<FileError> failure) {
        out.verdict = Verdict::ReadFailed;
        out.error = std::move(failure);
        out.restore.clear();
        return out;
    };
    std::optional<std::string> foreign;
    for (const Journal::Run& run : journal.runs) {
        if (auto failure = checkRun(file, journal, run, size, out.restore, foreign))
            return readFailed(failure);
        if (foreign)
            return changed(*foreign);
    }
    // Since the size is one of the two the journal names, a size above the old one means the file
    // has grown. The cut is set only after the added bytes prove to be the commit's own or zeros.
    if (size > journal.sizeBefore) {
        if (auto failure = checkGrowth(file, journal, size, foreign))
            return readFailed(failure);
        if (foreign)
            return changed(*foreign);
        out.truncateTo = journal.sizeBefore;
    }
    out.verdict = Verdict::Apply;
    return out;
}

std::vector<std::uint8_t> RollbackCheck::oldBytes(const Journal& journal, const FileSpan& span)
{
    std::vector<std::uint8_t> out;
    for (const Journal::Run& run : journal.runs) {
        const auto beforeEnd = run.offset + static_cast<std::int64_t>(run.beforeSize());
        // The whole span must lie in the run's old bytes; a span that fits no run gives an empty
        // result.
        if (span.offset < run.offset || span.end() > beforeEnd)
            continue;
        out.reserve(static_cast<std::size_t>(span.size));
        for (std::int64_t at = span.offset; at < span.end(); ++at)
            out.push_back(run.before(static_cast<std::uint64_t>(at - run.offset)));
        break;
    }
    return out;
}

} // namespace quendle
