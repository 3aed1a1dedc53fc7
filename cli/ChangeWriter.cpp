// ours
#include "ChangeWriter.h"
#include "CommandFailure.h"
#include "TradeRom.h"

// std
#include <memory>

namespace quendle {

namespace {

    // Writes planned trade changes into the ROM file through TradeRom. The driver is apply: it
    // merges new names into the snapshot's full set, tries them in memory, and then saves the
    // names and each changed record in turn. Every record is a separate save, so a failure part
    // way leaves the earlier ones in the file. For that reason the list of finished trades travels
    // along, and the failure messages for a record name them.
    std::string savedSoFar(const std::vector<int>& saved, bool names)
    {
        std::string text;
        for (int trade : saved)
            text += (text.empty() ? "" : ", ") + std::to_string(trade);
        std::string out;
        if (names)
            out = " The names were saved.";
        // The text starts with a space because it is appended to a finished sentence. With names
        // saved and trades 1 and 3 done, the result is " The names were saved. Saved before this:
        // trade 1, 3."
        if (text.empty())
            return out + " No trade record was written.";
        return out + " Saved before this: trade " + text + ".";
    }

} // namespace

ChangeWriter::ChangeWriter(
    FileSystem& files, const TradeSnapshot& snapshot, std::ostream& out, std::ostream& err)
    : files_(files)
    , snapshot_(snapshot)
    , out_(out)
    , err_(err)
{
}

// Opens the ROM afresh for reading, finds the message file as it is now, and tries the rewrite on
// a copy in memory. A refusal is returned as text, while a system error is thrown with the
// input/output code.
std::string ChangeWriter::namesRefusal(const TradeNames::Names& names)
{
    std::unique_ptr<RomFile> file;
    if (auto failure = files_.open(snapshot_.path(), FileSystem::Mode::Read, file))
        throw CommandFailure(kIoFailure, failure->description);
    std::int64_t size = 0;
    // Errors are collected in failure instead of thrown on the spot, so that the close below is
    // reached on every path.
    std::optional<FileError> failure = file->size(size);
    std::string refusal;
    if (!failure) {
        const SpanLookup where = TradeRom::locateNames(*file, size);
        if (where.kind == SpanLookup::Kind::ReadFailed) {
            // A message file that is not found, or is larger than the limit, is a refusal and not
            // a system error. The size test also comes before the buffer is allocated from that
            // size.
            failure = where.error;
        } else if (where.kind != SpanLookup::Kind::Found
            || where.span.size > TradeNames::kLargestFile) {
            refusal = "the ROM's message archive has changed since it was read";
        } else {
            std::vector<std::uint8_t> old(static_cast<std::size_t>(where.span.size));
            failure = file->read(where.span.offset, old.data(), old.size());
            // Run only for the reason it may put in refusal; the rewritten bytes are not kept, and
            // nothing goes to the file.
            if (!failure)
                TradeNames::rewrite(old, names, refusal);
        }
    }
    auto closed = file->close();
    // An earlier error is the cause worth telling, so the close error is used only when there is
    // none.
    if (!failure)
        failure = closed;
    if (failure)
        throw CommandFailure(kIoFailure, failure->description);
    return refusal;
}

void ChangeWriter::saveNames(const TradeNames::Names& names)
{
    const auto saved = TradeRom::saveNames(files_, snapshot_.path(), names);
    switch (saved.status) {
    // Unchanged counts as success: the file already holds these names.
    case TradeRom::NamesSaved::Status::Saved:
    case TradeRom::NamesSaved::Status::Unchanged:
        return;
    case TradeRom::NamesSaved::Status::Refused:
        throw CommandFailure(
            kRefused, "The names were not saved: " + saved.message + " Nothing was written.");
    case TradeRom::NamesSaved::Status::NotAccepted:
        throw CommandFailure(kRefused,
            snapshot_.path()
                + " no longer holds the game code of Pokémon Diamond or Pearl. Nothing was "
                  "written.");
    case TradeRom::NamesSaved::Status::Failed:
        break;
    }
    throw CommandFailure(kIoFailure,
        (saved.error ? saved.error->description : std::string("The names could not be saved."))
            + " The names may not have been saved; no trade record was written.");
}

void ChangeWriter::saveTrade(
    const TradeChange& change, const std::vector<int>& savedBefore, bool names)
{
    // Passes the location found when the snapshot was opened, and the set of changed fields, so
    // the save can answer Moved if the trade file is no longer there.
    const auto saved = TradeRom::save(files_, snapshot_.path(), snapshot_.opened().location,
        change.trade(), change.values(), change.changed());
    const std::string trade = "Trade " + std::to_string(change.trade());
    switch (saved.status) {
    case TradeRom::Saved::Status::Saved:
        return;
    case TradeRom::Saved::Status::NotAccepted:
        throw CommandFailure(kRefused,
            trade
                + " was not saved: the file no longer holds the game code of Pokémon Diamond or "
                  "Pearl."
                + savedSoFar(savedBefore, names));
    case TradeRom::Saved::Status::Moved:
        throw CommandFailure(kRefused,
            trade
                + " was not saved: another program has rebuilt the ROM since it was read and "
                  "its trade file has moved."
                + savedSoFar(savedBefore, names));
    case TradeRom::Saved::Status::NothingChanged:
        throw CommandFailure(kRefused, trade + " was not saved: it had nothing to write.");
    // Unlike the refusals above, bytes have already gone out here, so the code is the input/output
    // one and the message says the trade was written.
    case TradeRom::Saved::Status::SizeChanged:
        throw CommandFailure(kIoFailure,
            trade
                + " was written, but the file changed size while saving: another program is "
                  "using it, and the trade may not hold what was asked."
                + savedSoFar(savedBefore, names));
    case TradeRom::Saved::Status::Failed:
        break;
    }
    throw CommandFailure(kIoFailure,
        (saved.error ? saved.error->description : std::string("the save failed")) + ". " + trade
            + " may not have been saved." + savedSoFar(savedBefore, names));
}

void ChangeWriter::apply(const std::vector<TradeChange>& changes, bool dryRun)
{
    bool anything = false;
    bool namesChanged = false;
    // Starts from all of the snapshot's names because the save takes the whole set, not single
    // names. Each change then replaces only its own entries.
    TradeNames::Names names {};
    if (snapshot_.hasNames())
        names = snapshot_.names();
    for (const TradeChange& change : changes) {
        anything = anything || !change.empty();
        if (change.nickname()) {
            names[TradeNames::nicknameIndex(change.trade())] = *change.nickname();
            namesChanged = true;
        }
        if (change.trainerName()) {
            names[TradeNames::trainerIndex(change.trade())] = *change.trainerName();
            namesChanged = true;
        }
    }
    // Returns before any file is opened.
    if (!anything) {
        err_ << "Nothing to change: the trades already hold these values. Nothing was written.\n";
        return;
    }
    // Comes before the dry run branch, so a dry run refuses the same names a real run would.
    if (namesChanged) {
        const std::string refusal = namesRefusal(names);
        if (!refusal.empty())
            throw CommandFailure(
                kRefused, "The names do not fit: " + refusal + " Nothing was written.");
    }
    std::ostream& lines = dryRun ? out_ : err_;
    if (dryRun) {
        for (const TradeChange& change : changes) {
            for (const std::string& line : change.describe())
                lines << line << '\n';
        }
        err_ << "Dry run: nothing was written.\n";
        return;
    }
    if (namesChanged)
        saveNames(names);
    std::vector<int> saved;
    for (const TradeChange& change : changes) {
        // A trade without changed fields, such as one with only a new name, gets no record save,
        // but its lines are still printed.
        if (!change.changed().empty()) {
            saveTrade(change, saved, namesChanged);
            // Added only after saveTrade has returned. If trades 0 and 1 succeed and 2 throws, the
            // message lists 0 and 1.
            saved.push_back(change.trade());
        }
        for (const std::string& line : change.describe())
            lines << line << '\n';
    }
    err_ << "Saved.\n";
}

} // namespace quendle
