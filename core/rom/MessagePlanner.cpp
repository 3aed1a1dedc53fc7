// ours
#include "MessagePlanner.h"
#include "CommitOutcome.h"
#include "FileMovePlan.h"
#include "FreeSpace.h"
#include "GameList.h"
#include "PokemonWords.h"
#include "RomHandle.h"
#include "RomWords.h"

// std
#include <algorithm>

namespace quendle {

// Plans the changes to a ROM's message archive that new trade names and changed species call for.
// plan() collects changed banks in `members_`, keyed by bank index with their bytes before and
// after: names go first, then dialogue, which builds on a bank already changed. layOut() then
// turns them into runs of the WritePlan, in place when sizes are unchanged, else by laying out the
// whole archive anew. Each step hands back a CommitResult to stop the commit, or nothing to go on.
// openArchive() has to succeed before the steps that use the archive's members.
MessagePlanner::MessagePlanner(RomFile& file, RomLookup& lookup, const GameInfo& game,
    const TradeNames& rules, const SpanLookup& namesAt)
    : file_(file)
    , lookup_(lookup)
    , game_(game)
    , rules_(rules)
    , namesAt_(namesAt)
{
}

// Picks the trades whose dialogue has to follow a species change. The entries point into
// `species`, which must therefore outlive `spoken_`.
std::vector<MessagePlanner::Spoken> MessagePlanner::spokenOf(
    const ChangeSet& changes, const RecordPlanner::SpeciesChanges& species) const
{
    std::vector<Spoken> spoken;
    if (!changes.dialogue())
        return spoken;
    for (const auto& [trade, records] : species) {
        // A species outside the list (row 0, a number past it) is not named
        // in dialogue, so there is nothing to keep in step.
        const auto listed = [](const TradeRecord& record, RecordField field) {
            const auto row = static_cast<int>(record.value(field));
            return row > 0 && GameList::species().hasRow(row);
        };
        // Trades are numbered from 1 here, while dialogueOf() counts from 0, so trade 3 asks for
        // index 2. A trade without dialogue banks is dropped, which lets later code take its first
        // bank without a check.
        bool named = game_.dialogueOf(trade - 1).count > 0;
        // Both species must be listed in the old record and in the new one. A trade going from row
        // 0 to row 25 is dropped: there is no old word to look for in the text.
        for (const TradeRecord* record : { &records.first, &records.second }) {
            named = named && listed(*record, RecordField::OfferedSpecies)
                && listed(*record, RecordField::RequestedSpecies);
        }
        // The two empty pairs are the species' words before and after; readPokemonWords() fills
        // them in once the archive is open.
        if (named)
            spoken.push_back({ trade, &records, {}, {} });
    }
    return spoken;
}

std::optional<CommitResult> MessagePlanner::plan(const ChangeSet& changes,
    const RecordPlanner::SpeciesChanges& species, const TradeNames::Reading* held,
    CommitResult& out, WritePlan& plan)
{
    names_ = !changes.names().empty();
    spoken_ = spokenOf(changes, species);
    if (!names_ && spoken_.empty())
        return std::nullopt;
    // A missing names bank stops the commit just when names are to change; a species change alone
    // goes on without it.
    if (names_ && namesAt_.kind != SpanLookup::Kind::Found)
        return CommitOutcome::refused(
            CommitResult::Reason::NoNames, RomWords::names(game_, namesAt_));
    const SpanLookup& archive = lookup_.archive();
    if (archive.kind == SpanLookup::Kind::ReadFailed)
        return CommitOutcome::unwritten(archive.error);
    // With names to write, an archive that is gone or damaged means the place they were read from
    // no longer holds. With dialogue alone, a damaged archive is refused.
    if (archive.kind != SpanLookup::Kind::Found) {
        if (names_)
            return CommitOutcome::refused(CommitResult::Reason::NamesMoved, {});
        if (archive.kind != SpanLookup::Kind::Damaged)
            return std::nullopt; // no archive: no dialogue to keep in step
        return unwritable(archive);
    }
    if (auto stop = openArchive())
        return stop;
    if (auto stop = readPokemonWords())
        return stop;
    // Names come before dialogue because planDialogue() looks in `members_` first and continues
    // from the rewritten bytes, should both touch the same bank.
    if (names_) {
        if (auto stop = planNames(changes, held, out))
            return stop;
    }
    if (auto stop = planDialogue(changes, out))
        return stop;
    // Changes that leave the banks' bytes as they were add nothing to the plan.
    if (members_.empty())
        return std::nullopt;
    return layOut(out, plan);
}

// Words the refusal for what the user asked for: about names when names change, else about the
// first trade's dialogue. banks[0] exists there, as spokenOf() keeps no trade with a bank count of
// 0.
CommitResult MessagePlanner::unwritable(const SpanLookup& why) const
{
    if (names_ || spoken_.empty())
        return CommitOutcome::refused(CommitResult::Reason::NoNames, RomWords::names(game_, why));
    const int bank = game_.dialogueOf(spoken_.front().trade - 1).banks[0];
    return CommitOutcome::dialogueRefused(spoken_.front().trade, bank,
        "bank " + std::to_string(bank) + " of its message archive "
            + std::string(game_.namesArchive) + " cannot be written, as the archive is damaged ("
            + why.reason + ").");
}

std::optional<CommitResult> MessagePlanner::openArchive()
{
    // narc() is used below, and by the later steps, on the strength of this result being Found.
    SpanLookup opened = lookup_.opened();
    // A member is written only where it shares no byte with another.
    if (opened.kind == SpanLookup::Kind::Found)
        opened = lookup_.narc()->writable();
    if (opened.kind == SpanLookup::Kind::ReadFailed)
        return CommitOutcome::unwritten(opened.error);
    if (opened.kind != SpanLookup::Kind::Found)
        return unwritable(opened);
    return std::nullopt;
}

// Looks up the species' words in the archive's own species bank, so that the dialogue is searched
// for, and given, the spelling this ROM uses.
std::optional<CommitResult> MessagePlanner::readPokemonWords()
{
    if (spoken_.empty())
        return std::nullopt;
    FileSpan span;
    std::vector<std::uint8_t> bank;
    if (auto stop = readMember(game_.speciesBank, spoken_.front().trade, span, bank))
        return stop;
    std::string problem;
    const auto words = PokemonWords::read(bank, problem);
    const auto word = [&](const TradeRecord& record, RecordField field) {
        return words->word(static_cast<int>(record.value(field)));
    };
    for (Spoken& s : spoken_) {
        // The `word` lambda dereferences `words`, so the loop has to be left before the first
        // lookup when the bank could not be read.
        if (!words)
            break;
        s.before = { word(s.records->first, RecordField::OfferedSpecies),
            word(s.records->first, RecordField::RequestedSpecies) };
        s.after = { word(s.records->second, RecordField::OfferedSpecies),
            word(s.records->second, RecordField::RequestedSpecies) };
        // An empty word cannot be searched for or put into a sentence, so one missing word among
        // the four refuses the commit.
        if (s.before.offered.empty() || s.before.requested.empty() || s.after.offered.empty()
            || s.after.requested.empty())
            problem = "it names fewer species than the trades hold";
    }
    if (problem.empty())
        return std::nullopt;
    return CommitOutcome::dialogueRefused(spoken_.front().trade, game_.speciesBank,
        "bank " + std::to_string(game_.speciesBank) + " of its message archive "
            + std::string(game_.namesArchive) + ", which holds the species' names, cannot be read ("
            + problem + ").");
}

// Finds a bank and fills `bytes` with its content. `trade` chooses the wording of a refusal: 0
// stands for the names bank, another number for the trade whose dialogue is concerned. `bytes` may
// come in already filled, as planNames() does with the bytes held from an earlier reading.
std::optional<CommitResult> MessagePlanner::readMember(
    int index, int trade, FileSpan& span, std::vector<std::uint8_t>& bytes)
{
    const SpanLookup member
        = index == game_.namesBank ? lookup_.names() : lookup_.narc()->member(index);
    if (member.kind == SpanLookup::Kind::ReadFailed)
        return CommitOutcome::unwritten(member.error);
    // The size comes from the archive, so it is bounded before it is used to allocate the buffer.
    if (member.kind != SpanLookup::Kind::Found || member.span.size > TradeNames::kLargestFile) {
        const std::string why
            = "member " + std::to_string(index) + " of its message archive cannot be read";
        if (trade == 0)
            return CommitOutcome::refused(
                CommitResult::Reason::NoNames, RomWords::names(game_, SpanLookup::damaged(why)));
        return CommitOutcome::dialogueRefused(trade, index,
            "bank " + std::to_string(index) + " of its message archive "
                + std::string(game_.namesArchive) + " is damaged ("
                + (member.reason.empty() ? why : member.reason) + ").");
    }
    span = member.span;
    // Only the size is compared: 800 held bytes for a span of 800 are taken as they are. An empty
    // member matches an empty buffer and is not read either.
    if (bytes.size() == static_cast<std::size_t>(span.size))
        return std::nullopt; // read under the same hold of the commit lock
    bytes.assign(static_cast<std::size_t>(span.size), 0);
    if (auto failure = file_.read(span.offset, bytes.data(), bytes.size()))
        return CommitOutcome::unwritten(failure);
    return std::nullopt;
}

// Rewrites the names bank with the wanted names and records in `out` what changes.
std::optional<CommitResult> MessagePlanner::planNames(
    const ChangeSet& changes, const TradeNames::Reading* held, CommitResult& out)
{
    // A held reading spares a second read and decoding, but just when both its message and its
    // names were decoded. Otherwise `names.before` stays empty and readMember() fills it.
    const bool decoded = held && held->message && held->names;
    Member names;
    if (decoded)
        names.before = held->bytes;
    if (auto stop = readMember(game_.namesBank, 0, names.span, names.before))
        return stop;
    // `namesAt_` is where the names were found earlier. A span that differs now means the bank has
    // moved or changed size since, so the held bytes cannot be relied on.
    if (!(names.span == namesAt_.span))
        return CommitOutcome::refused(CommitResult::Reason::NamesMoved, {});
    TradeNames::Reading fresh;
    if (!decoded)
        fresh = rules_.decoded(names.before);
    const TradeNames::Reading& reading = decoded ? *held : fresh;
    if (!reading.names)
        return CommitOutcome::refused(CommitResult::Reason::NoNames,
            RomWords::names(game_, SpanLookup::damaged(reading.problem)));
    const TradeNames::Names& current = *reading.names;
    // Compares what the user was shown with what the file holds now. A mismatch does not stop the
    // planning; it is recorded in `out.differences`.
    for (const auto& [index, shown] : changes.expectedNames()) {
        if (current[index] != shown) {
            CommitResult::Difference difference;
            difference.trade = rules_.tradeOf(index);
            difference.nameIndex = index;
            difference.shownName = shown;
            difference.nowName = current[index];
            out.differences.push_back(difference);
        }
    }
    // Starting from the file's names keeps those the user did not touch; just the edited indexes
    // are replaced.
    TradeNames::Names wanted = current;
    for (const auto& [index, text] : changes.names())
        wanted[index] = text;
    std::string refusal;
    // In the room the file has, or, for names at the game's full length, in
    // a file that grows, and the archive with it.
    auto laid = rules_.rewrite(reading, wanted, refusal);
    if (!laid)
        return CommitOutcome::refused(CommitResult::Reason::Value, refusal);
    // A name set to the text it already has is left out, so `out.names` lists real changes.
    for (const auto& [index, text] : changes.names()) {
        if (current[index] != wanted[index])
            out.names.push_back({ index, current[index], wanted[index] });
    }
    names.after = std::move(laid->bytes);
    if (names.after != names.before)
        members_[game_.namesBank] = std::move(names);
    return std::nullopt;
}

// Swaps the old species' words for the new ones in the dialogue banks of the trades in `spoken_`.
std::optional<CommitResult> MessagePlanner::planDialogue(
    const ChangeSet& changes, CommitResult& out)
{
    for (const Spoken& words : spoken_) {
        const int trade = words.trade;
        const DialogueBanks banks = game_.dialogueOf(trade - 1);
        for (int slot = 0; slot < banks.count; ++slot) {
            const int bank = banks.banks[static_cast<std::size_t>(slot)];
            // Two trades may share a bank. The second must start from the first one's rewritten
            // bytes, or its own rewrite would drop the first one's changes. `before` still holds
            // the file's bytes, which the WritePlan needs for undoing.
            auto found = members_.find(bank);
            Member member;
            if (found != members_.end())
                member = found->second;
            else if (auto stop = readMember(bank, trade, member.span, member.before))
                return stop;
            // An empty `after` marks a bank just read, with no rewrite planned yet.
            const std::vector<std::uint8_t>& current
                = member.after.empty() ? member.before : member.after;
            std::string problem;
            const auto plan = TradeDialogue::plan(
                game_, trade - 1, bank, current, words.before, words.after, problem);
            if (!plan)
                return CommitOutcome::dialogueRefused(trade, bank, problem);
            // A trade's own entries are always rewritten. The others are rewritten when the user
            // included them, as told by bank and entry number.
            std::vector<std::size_t> chosen = plan->ownEntries();
            for (const auto& text : plan->texts()) {
                if (!text.own && changes.includesText(bank, text.entry))
                    chosen.push_back(text.entry);
            }
            // Texts that were not chosen are reported too, with `written` false, so the result
            // also shows what was left alone.
            for (const auto& text : plan->texts()) {
                const bool written
                    = std::find(chosen.begin(), chosen.end(), text.entry) != chosen.end();
                out.dialogue.push_back({ trade, bank, text.entry, text.own, written, text.note,
                    text.shownBefore, text.shownAfter });
            }
            std::vector<std::uint8_t> rewritten = plan->rewritten(chosen);
            if (rewritten != member.before) {
                member.after = std::move(rewritten);
                members_[bank] = std::move(member);
            }
        }
    }
    return std::nullopt;
}

// Turns `members_` into runs. When no member changed size, they are written where they lie; a
// single bank going from 600 to 604 bytes sends the whole archive through the new layout instead.
std::optional<CommitResult> MessagePlanner::layOut(CommitResult& out, WritePlan& plan)
{
    const bool fits = std::all_of(members_.begin(), members_.end(), [](const auto& member) {
        return member.second.after.size() == member.second.before.size();
    });
    if (fits) {
        for (const auto& [index, member] : members_)
            plan.change(member.span.offset, member.before, member.after);
        return std::nullopt;
    }
    // Something grew: the archive is laid out anew with every changed member.
    const FileSpan archive = lookup_.archive().span;
    // Checked before laidOut() and the buffers below take memory in proportion to the archive.
    if (archive.size > kLargestArchive)
        return CommitOutcome::refused(CommitResult::Reason::NoRoom,
            "The message archive " + std::string(game_.namesArchive)
                + " is far larger than any game's; it was not moved.");
    std::map<int, std::vector<std::uint8_t>> replaced;
    for (const auto& [index, member] : members_)
        replaced[index] = member.after;
    std::vector<std::uint8_t> grown;
    const SpanLookup laid = lookup_.narc()->laidOut(replaced, grown);
    if (laid.kind == SpanLookup::Kind::ReadFailed)
        return CommitOutcome::unwritten(laid.error);
    if (laid.kind != SpanLookup::Kind::Found)
        return unwritable(laid);
    const std::int64_t sizeNow = plan.sizeBefore();
    // Finds where the larger archive can go: `newSpan` is its place, `under` the padding it
    // covers, and `writes` further changes that have to go with the move.
    const FileMovePlan move = FileMovePlan::make(
        file_, sizeNow, lookup_.archiveId(), static_cast<std::int64_t>(grown.size()));
    if (move.status == FileMovePlan::Status::ReadFailed)
        return CommitOutcome::unwritten(move.error);
    if (!move.ok())
        return CommitOutcome::refused(CommitResult::Reason::NoRoom,
            "The message archive " + std::string(game_.namesArchive) + " must grow to "
                + std::to_string(grown.size())
                + " bytes for this, and it cannot move: " + move.reason + ".");
    // The new copy goes over padding (or past the old end); the old copy
    // stays where it was. The plan read that padding under the commit lock,
    // so it is known without a second read.
    // One run a stretch of the padding it goes over (0x00 and 0xFF may
    // alternate there), so that each is kept as its byte and a count; the
    // last runs on past the old end, where there is nothing to keep.
    std::int64_t at = move.newSpan.offset;
    // From here on `at` is the file offset of the first byte of the new archive that has no run
    // yet; the steps below move it on until it reaches `end`.
    const std::int64_t end = move.newSpan.end();
    if (move.inPlace) {
        // Over its own old bytes: they are read and kept as they are, and
        // only the stretch that changes is written.
        std::vector<std::uint8_t> old(static_cast<std::size_t>(move.oldSpan.size));
        if (auto failure = file_.read(move.oldSpan.offset, old.data(), old.size()))
            return CommitOutcome::unwritten(failure);
        // The first part of the new archive covers the old one exactly, so this needs `grown` to
        // be no shorter than the old span. What is left over goes into the padding behind it.
        plan.change(move.oldSpan.offset, old,
            std::vector<std::uint8_t>(grown.begin(), grown.begin() + move.oldSpan.size));
        at = move.oldSpan.end();
    }
    // Copies the new archive's bytes for the file offsets from `at` up to `to`. `at` is captured
    // by reference, so a slice has to be taken before `at` moves on. With the new span at 1000,
    // `at` 1200 and `to` 1300, it gives bytes 200 to 299 of `grown`.
    const auto slice = [&](std::int64_t to) {
        return std::vector<std::uint8_t>(
            grown.begin() + (at - move.newSpan.offset), grown.begin() + (to - move.newSpan.offset));
    };
    for (std::size_t i = 0; i < move.under.size(); ++i) {
        const FreeSpace::Stretch& stretch = move.under[i];
        const bool last = i + 1 == move.under.size();
        // Take a new span of 1000 to 1500 in a ROM of 1300 bytes, over stretches of 200 and 100.
        // The first run covers 1000 to 1200. The second runs to 1500 with 300 new bytes but a
        // `padded` of 100: undoing it rewrites those 100, and going back to the old size cuts off
        // the rest.
        const std::int64_t to = last ? end : at + stretch.length;
        WritePlan::Run moved;
        moved.offset = at;
        moved.after = slice(to);
        moved.padded = stretch.length;
        moved.padding = stretch.byte;
        plan.add(std::move(moved));
        at = to;
    }
    // The loop's last run reaches `end`, so this is for an archive with no padding under it. There
    // are no old bytes to keep; an undo relies on the file being cut back to its old size.
    if (at < end) { // past the old end of a trimmed ROM
        WritePlan::Run moved;
        moved.offset = at;
        moved.after = slice(end);
        plan.add(std::move(moved));
    }
    // These overwrite real data, so they carry their old bytes in full and a padding count of 0.
    for (const FileMovePlan::Write& write : move.writes)
        plan.add({ write.offset, write.before, write.bytes, 0, 0 });
    // JournalledWrite compares this size with the old one and resizes the file before it writes
    // the runs, which makes room for those past the old end.
    plan.growTo(move.sizeAfter);
    out.archiveMoved = true;
    out.archiveFrom = move.oldSpan;
    out.archiveTo = move.newSpan;
    out.archivePadding = move.padding;
    out.grownBy = move.growth();
    return std::nullopt;
}

} // namespace quendle
