// ours
#include "JournalTarget.h"
#include "FuzzInput.h"
#include "Journal.h"
#include "MemoryRomFile.h"
#include "RollbackCheck.h"

// std
#include <algorithm>

namespace quendle {

namespace {

    using Bytes = std::vector<std::uint8_t>;
    constexpr std::int64_t kSector = Journal::kSector;

    struct Piece {
        std::int64_t from;
        std::int64_t to;
    };

    // The sector pieces of [from, to).
    std::vector<Piece> pieces(std::int64_t from, std::int64_t to)
    {
        // Cuts at each multiple of kSector, so the first and last piece may be short; an empty
        // range gives no pieces. If kSector were 512, [500, 1100) would give [500, 512), [512,
        // 1024) and [1024, 1100). The order matters: forgedCase pairs piece k with entry k of a
        // run's sectors.
        std::vector<Piece> out;
        for (std::int64_t at = from; at < to;) {
            const std::int64_t end = std::min(to, (at / kSector + 1) * kSector);
            out.push_back({ at, end });
            at = end;
        }
        return out;
    }

    // Carries out a decision on the bytes, as the open would.
    Bytes applied(const Journal& journal, const RollbackCheck& check, Bytes rom)
    {
        // The old bytes go in before the cut, while the ROM still has its full length; std::copy
        // does not grow the vector, so each span must already lie inside it.
        for (const FileSpan& span : check.restore) {
            const Bytes old = RollbackCheck::oldBytes(journal, span);
            std::copy(old.begin(), old.end(), rom.begin() + span.offset);
        }
        if (check.truncateTo)
            rom.resize(static_cast<std::size_t>(*check.truncateTo));
        return rom;
    }

    // Builds a commit and its journal, sends the journal through encode and decode, makes a ROM
    // state the commit might have left, and lets a model written apart from RollbackCheck say
    // whether that state may be rolled back. Any difference between the two becomes the report.
    std::string commitCase(FuzzInput& in)
    {
        const std::int64_t size = 64 + in.below16(8000);
        Bytes before(static_cast<std::size_t>(size));
        const std::uint8_t seed = in.u8();
        for (std::size_t i = 0; i < before.size(); ++i)
            before[i] = static_cast<std::uint8_t>(i * 31 + seed);
        // The count is cut to what is left after the start, so the fill ends at the old size at
        // the latest; it may also be zero.
        if (in.u8() & 1) { // a stretch of padding, kept as a fill
            const auto from = in.below16(static_cast<unsigned>(size));
            const auto count = std::min<std::size_t>(in.below16(3000), before.size() - from);
            std::fill_n(before.begin() + from, count, 0xFF);
        }
        const std::int64_t grow = (in.u8() & 1) ? 1 + in.below16(2000) : 0;

        Journal journal;
        // The same value is handed to decide below, so the journal and the file it is asked about
        // agree on their identity.
        journal.file = { 3, 7, 1 };
        journal.sizeBefore = size;
        journal.sizeAfter = size + grow;
        Bytes after = before;
        after.resize(static_cast<std::size_t>(size + grow), 0);
        // Holds the end of the previous run, kept bytes included, so the runs come in rising order
        // and do not overlap, though two may touch. A run that would pass the old size ends the
        // loop, which can leave no runs at all.
        std::int64_t at = 0;
        const unsigned count = 1 + in.below(6);
        for (unsigned r = 0; r < count; ++r) {
            const std::int64_t offset = at + in.below16(1500);
            const std::int64_t written = 1 + in.below16(1200);
            const std::int64_t extra = in.below(100); // old bytes it keeps but does not write
            if (offset + written + extra > size)
                break;
            Journal::Run run;
            run.offset = offset;
            run.bytes.assign(before.begin() + offset, before.begin() + offset + written + extra);
            // The mask is 1 to 255, so the XOR changes every byte it touches.
            const std::uint8_t mask = static_cast<std::uint8_t>(1 + in.below(255));
            for (std::int64_t i = offset; i < offset + written; ++i) {
                // The first and last written bytes change, but inner ones at multiples of 4 keep
                // their old value, so a run also holds bytes where old and new are equal. With
                // offset 8 and 9 bytes written, 8 and 16 change and 12 stays.
                if (i == offset || i == offset + written - 1 || (i & 3) != 0)
                    after[static_cast<std::size_t>(i)] ^= mask;
            }
            // Describes the new bytes, so it has to come after the XOR loop. It gets the written
            // length alone; the extra old bytes are in run.bytes but not part of the write.
            run.describeWrite(
                &after[static_cast<std::size_t>(offset)], static_cast<std::size_t>(written));
            journal.runs.push_back(std::move(run));
            at = offset + written + extra;
        }
        if (grow > 0) {
            // The growth written past a gap the file grew with and nothing wrote.
            const std::int64_t gap = std::min<std::int64_t>(in.below(64), grow - 1);
            Journal::Run run;
            run.offset = size + gap;
            // The values are 1 to 128, so written growth can be told from the zeros of a file that
            // was only lengthened. This run gets no old bytes, since nothing was there before the
            // commit.
            for (std::int64_t i = run.offset; i < size + grow; ++i)
                after[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(1 + (i & 0x7F));
            run.describeWrite(&after[static_cast<std::size_t>(run.offset)],
                static_cast<std::size_t>(size + grow - run.offset));
            journal.runs.push_back(std::move(run));
        }
        if (journal.runs.empty())
            return {};

        std::string problem;
        const auto decoded = Journal::decode(journal.encode(), problem);
        if (!decoded)
            return "a journal as the commit writes it did not decode: " + problem + "\n";
        for (std::size_t r = 0; r < journal.runs.size(); ++r) {
            const Journal::Run& a = journal.runs[r];
            const Journal::Run& b = decoded->runs[r];
            if (a.offset != b.offset || a.bytes != b.bytes || a.written != b.written
                || a.sectors != b.sectors)
                return "a decoded journal differs from the one encoded\n";
        }

        // The state: piece by piece, old, new, torn inside or another's byte.
        const unsigned sizeChoice = in.below(5);
        Bytes state = before;
        if (sizeChoice == 1 || sizeChoice == 3)
            state.resize(after.size(), 0);
        for (const Journal::Run& run : journal.runs) {
            for (const Piece& p :
                pieces(run.offset, run.offset + static_cast<std::int64_t>(run.written))) {
                // 0 to 3 leave the old bytes, 4 and 5 put in the whole new piece, 6 its first
                // half, and 7 changes one byte. For a piece [100, 200), choice 6 writes 100 to
                // 149; a piece of one byte stays old, because the half rounds down to its start.
                const unsigned choice = in.below(8);
                for (std::int64_t i = p.from;
                     i < p.to && i < static_cast<std::int64_t>(state.size()); ++i) {
                    const auto u = static_cast<std::size_t>(i);
                    if (choice >= 4 && choice <= 5)
                        state[u] = after[u];
                    else if (choice == 6 && i < (p.from + p.to) / 2)
                        state[u] = after[u];
                }
                if (choice == 7 && p.from < static_cast<std::int64_t>(state.size())) {
                    const auto u = static_cast<std::size_t>(
                        p.from + in.below16(static_cast<unsigned>(p.to - p.from)));
                    // Adding 1 to 255 modulo 256 gives a value other than the old one. It may
                    // still equal the new one by chance, which is why the model looks at the bytes
                    // and not at the choices made here.
                    if (u < state.size())
                        state[u] = static_cast<std::uint8_t>(state[u] + 1 + in.below(255));
                }
            }
        }
        if (sizeChoice == 2)
            state.resize(state.size() - 1);
        if (sizeChoice == 3)
            state.push_back(0);
        // The position is drawn from the whole state, so it can also fall in a run; the model
        // judges the result either way.
        if (sizeChoice == 4) // another program's byte outside every run
            state[in.below16(static_cast<unsigned>(state.size()))] ^= 0x5A;

        // The plain model: which states only a cut-short commit leaves.
        const auto stateSize = static_cast<std::int64_t>(state.size());
        bool ours = stateSize == journal.sizeBefore || stateSize == journal.sizeAfter;
        // As long as the longer of the two, because the runs are marked up to the new size while
        // the state may be one byte longer than that.
        std::vector<bool> inRun(std::max(state.size(), after.size()), false);
        for (const Journal::Run& run : journal.runs) {
            // Takes the longer of the old and written lengths: a run with kept bytes reaches past
            // what it wrote, and the growth run wrote bytes that had no old ones.
            const std::int64_t end = run.offset
                + std::max<std::int64_t>(static_cast<std::int64_t>(run.beforeSize()),
                    static_cast<std::int64_t>(run.written));
            for (std::int64_t i = run.offset; i < end; ++i)
                inRun[static_cast<std::size_t>(i)] = true;
            // Past the old size the old value counts as zero, so a growth that was lengthened but
            // not yet written passes as old.
            const auto old = [&](std::int64_t i) {
                return i < size ? before[static_cast<std::size_t>(i)] : std::uint8_t { 0 };
            };
            for (const Piece& p :
                pieces(run.offset, run.offset + static_cast<std::int64_t>(run.written))) {
                // A piece that starts past the end of the state says nothing against it, as with
                // the growth run when the file still has its old size.
                if (!ours || p.from >= stateSize)
                    continue;
                const std::int64_t to = std::min(p.to, stateSize);
                bool wasOld = true;
                // A piece that the file ends inside can pass as old but not as new, since part of
                // the new bytes is missing.
                bool isNew = to == p.to;
                for (std::int64_t i = p.from; i < to; ++i) {
                    wasOld = wasOld && state[static_cast<std::size_t>(i)] == old(i);
                    isNew = isNew
                        && state[static_cast<std::size_t>(i)] == after[static_cast<std::size_t>(i)];
                }
                // The whole piece must be old or the whole piece new. With old bytes 1 2 and new
                // bytes 3 4, a state of 3 2 fails both tests, and one such piece settles the
                // refusal.
                ours = wasOld || isNew;
            }
            // Bytes the run kept but did not write must still be old. Testing ours first matters:
            // a state of the wrong size has already failed, so a shorter one is not indexed past
            // its end.
            for (std::int64_t i = run.offset + static_cast<std::int64_t>(run.written);
                 ours && i < run.offset + static_cast<std::int64_t>(run.beforeSize()); ++i)
                ours = state[static_cast<std::size_t>(i)] == before[static_cast<std::size_t>(i)];
        }
        // Growth outside every run is the gap, which the commit did not write, so anything but
        // zero there came from elsewhere.
        if (ours && stateSize > size) {
            for (std::int64_t i = size; i < stateSize && ours; ++i) {
                if (!inRun[static_cast<std::size_t>(i)])
                    ours = state[static_cast<std::size_t>(i)] == 0;
            }
        }

        MemoryRomFile file(state);
        // Decides on the decoded journal, not the one built above, so what encode and decode carry
        // over is what the decision rests on.
        const RollbackCheck check = RollbackCheck::decide(*decoded, journal.file, file);
        if (file.bytes() != state)
            return "deciding changed the ROM\n";
        const bool apply = check.verdict == RollbackCheck::Verdict::Apply;
        if (apply != ours)
            return std::string("the decision was ") + (apply ? "to roll back" : "to leave it")
                + " where the model says " + (ours ? "roll back" : "leave it") + " (" + check.reason
                + ")\n";
        if (!apply)
            return check.restore.empty() ? std::string()
                                         : "a refusal still lists bytes to put back\n";
        // The rollback is played out on a copy, because the checks below still need the state as
        // it was found.
        const Bytes result = applied(*decoded, check, state);
        for (const FileSpan& span : check.restore) {
            for (std::int64_t i = span.offset; i < span.end(); ++i) {
                const auto u = static_cast<std::size_t>(i);
                if (state[u] != before[u] && state[u] != after[u])
                    return "a byte was put back over one that was neither old nor new\n";
            }
        }
        // Inside the runs the old bytes are expected, outside them whatever the state held, so a
        // foreign byte there survives the rollback. The length is the old size: a ROM of 100 bytes
        // grown to 120 must come back with 100.
        Bytes expected = before;
        for (std::size_t i = 0; i < expected.size() && i < state.size(); ++i) {
            if (!inRun[i])
                expected[i] = state[i];
        }
        if (result != expected)
            return "the rollback did not give the bytes from before the commit\n";
        return {};
    }

    // Here the journal may claim anything, so there is no commit to compare with. The checks hold
    // each restored span against the journal's own sizes, runs and digests.
    std::string forgedCase(const std::uint8_t* data, std::size_t size)
    {
        std::string problem;
        const auto journal = Journal::decode(Bytes(data, data + size), problem);
        if (!journal)
            return problem.empty() ? "a journal was refused without a reason\n" : std::string();
        // Repeats the input through the whole ROM, so with 3 bytes of input rom[4] is data[1]. The
        // size test avoids a modulo by zero.
        Bytes rom(8192);
        for (std::size_t i = 0; i < rom.size(); ++i)
            rom[i] = size > 0 ? data[i % size] : 0;
        MemoryRomFile file(rom);
        // Passes the journal's own file identity back, so a mismatch there does not end the case
        // before the runs are looked at.
        const RollbackCheck check = RollbackCheck::decide(*journal, journal->file, file);
        if (file.bytes() != rom)
            return "deciding changed the ROM\n";
        if (check.verdict != RollbackCheck::Verdict::Apply)
            return check.restore.empty() ? std::string()
                                         : "a refusal still lists bytes to put back\n";
        const auto romSize = static_cast<std::int64_t>(rom.size());
        // A cut is allowed only from exactly the size after to exactly the size before, and only
        // when that makes the ROM shorter.
        if (check.truncateTo
            && !(romSize == journal->sizeAfter && *check.truncateTo == journal->sizeBefore
                && journal->sizeBefore < romSize))
            return "a truncation the journal's sizes do not allow\n";
        for (const FileSpan& span : check.restore) {
            if (span.offset < 0 || span.end() > journal->sizeBefore || span.size <= 0)
                return "bytes put back outside the ROM's old size\n";
            // The span must fit both the run's old bytes and its written length; kept bytes past
            // the write may not be restored. When several runs fit, the last one is taken.
            const Journal::Run* owner = nullptr;
            for (const Journal::Run& run : journal->runs) {
                if (span.offset >= run.offset
                    && span.end() <= run.offset + static_cast<std::int64_t>(run.beforeSize())
                    && span.end() <= run.offset + static_cast<std::int64_t>(run.written))
                    owner = &run;
            }
            if (!owner)
                return "bytes put back outside every run's old and new bytes\n";
            const auto all
                = pieces(owner->offset, owner->offset + static_cast<std::int64_t>(owner->written));
            for (std::size_t k = 0; k < all.size(); ++k) {
                const Piece& p = all[k];
                // Ranges are half open, so a piece that only touches the span at one end is
                // skipped.
                if (p.to <= span.offset || p.from >= span.end())
                    continue;
                // The digest covers the whole piece even when the span takes in just part of it,
                // since the journal has one digest for each piece.
                if (Journal::digest(&rom[static_cast<std::size_t>(p.from)],
                        static_cast<std::size_t>(p.to - p.from))
                    != owner->sectors[k])
                    return "bytes put back in a piece that does not hold the commit's bytes\n";
            }
        }
        return {};
    }

} // namespace

std::string JournalTarget::run(const std::uint8_t* data, std::size_t size)
{
    // Without a first byte there is no mode to read, and size - 1 below would wrap around.
    if (size == 0)
        return {};
    if (data[0] & 1)
        return forgedCase(data + 1, size - 1);
    FuzzInput in(data + 1, size - 1);
    return commitCase(in);
}

} // namespace quendle
