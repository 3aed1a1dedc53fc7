// ours
#include "RomDiff.h"
#include "CartridgeFileSystem.h"
#include "MessageFile.h"
#include "NarcArchive.h"
#include "TradeDialogue.h"

// std
#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace quendle {

namespace {

    using Difference = RomDiff::Difference;
    using Texts = std::vector<MessageFile::Codes>;

    // The dialogue banks of every trade, as the file holds them now; a bank
    // that cannot be read is left out and said.
    std::map<int, Texts> dialogueOf(FileSystem& files, RomHandle& rom,
        std::vector<std::string>& unreadable, std::optional<FileError>& error)
    {
        // Two kinds of trouble leave by two ways: a failure to open, lock or read the file goes to
        // error and ends the work, while an archive or bank that cannot be found or decoded is
        // only noted in unreadable.
        std::map<int, Texts> out;
        std::unique_ptr<RomFile> file;
        if (auto failure = files.open(rom.path(), FileSystem::Mode::Read, file)) {
            error = failure;
            return out;
        }
        // The shared hold waits out another program's commit, so no bank is read half written. It
        // is not let go between banks, which therefore all come from one state of the file.
        if (auto failure = file->lockShared(RomHandle::kCommitLock.offset,
                RomHandle::kCommitLock.size, RomHandleOptions {}.lockWait)) {
            error = failure;
            return out;
        }
        const GameInfo& game = rom.game();
        CartridgeFileSystem table(*file, file->sizeAtOpen());
        const SpanLookup archive = table.find(game.namesArchive);
        if (archive.kind != SpanLookup::Kind::Found) {
            unreadable.push_back(rom.path() + ": " + std::string(game.namesArchive));
            return out;
        }
        NarcArchive narc(*file, archive.span);
        // The file table only gave the archive's span; the archive itself must open before a
        // member can be looked up by its bank number.
        if (narc.open().kind != SpanLookup::Kind::Found) {
            unreadable.push_back(rom.path() + ": " + std::string(game.namesArchive));
            return out;
        }
        for (int record = 0; record < game.tradeCount; ++record) {
            const DialogueBanks banks = game.dialogueOf(record);
            for (int slot = 0; slot < banks.count; ++slot) {
                const int bank = banks.banks[static_cast<std::size_t>(slot)];
                // Trades may share a bank; one already decoded for an earlier record is not read
                // again.
                if (out.count(bank))
                    continue;
                const SpanLookup member = narc.member(bank);
                std::vector<std::uint8_t> bytes;
                std::string problem;
                std::optional<MessageFile> decoded;
                if (member.kind == SpanLookup::Kind::Found) {
                    bytes.resize(static_cast<std::size_t>(member.span.size));
                    // A failed read gives up the whole map, unlike a bank that reads well but does
                    // not decode, which costs only itself.
                    if (auto failure = file->read(member.span.offset, bytes.data(), bytes.size())) {
                        error = failure;
                        return out;
                    }
                    decoded = MessageFile::decode(bytes.data(), bytes.size(), problem);
                }
                if (decoded)
                    out[bank] = decoded->texts();
                else
                    unreadable.push_back(rom.path() + ": bank " + std::to_string(bank) + " of "
                        + std::string(game.namesArchive));
            }
        }
        return out;
    }

    // Goes through the trades by a's count and a's record format for both sides, which holds only
    // because the two ROMs are of one game.
    void compareRecords(RomHandle& a, RomHandle& b, RomDiff::Result& out)
    {
        const GameInfo& game = a.game();
        for (int trade = 1; trade <= a.tradeCount(); ++trade) {
            const auto& left = a.trade(trade);
            const auto& right = b.trade(trade);
            // A record cut short by the end of the file carries an error too, so it is told as
            // unreadable whole, even where its first fields could be read.
            if (left.error || right.error) {
                out.unreadable.push_back("trade " + std::to_string(trade) + "'s record");
                continue;
            }
            for (const auto& info : TradeRecord::fields(game.recordFormat())) {
                // With errors ruled out above, this passes over the fields that lie beyond the
                // record's size.
                if (!left.known(info.field) || !right.known(info.field))
                    continue;
                const std::uint32_t from = left.record.value(info.field);
                const std::uint32_t to = right.record.value(info.field);
                if (from != to) {
                    // The kind is left at its default, Field.
                    Difference d;
                    d.trade = trade;
                    d.field = info.field;
                    d.from = from;
                    d.to = to;
                    out.differences.push_back(d);
                }
            }
        }
    }

    // All names of a ROM come in one reading, so if either side has none, no trade's names are
    // compared and a single line says so.
    void compareNames(RomHandle& a, RomHandle& b, RomDiff::Result& out)
    {
        const auto& left = a.names();
        const auto& right = b.names();
        if (!left.names || !right.names) {
            out.unreadable.push_back("the traders' names");
            return;
        }
        for (int trade = 1; trade <= a.tradeCount(); ++trade) {
            for (const auto kind : { Difference::Kind::Nickname, Difference::Kind::TrainerName }) {
                // Both lists are indexed by a's rules: the same position means the same trader
                // only within one game.
                const std::size_t index = kind == Difference::Kind::Nickname
                    ? a.nameRules().nicknameIndex(trade)
                    : a.nameRules().trainerIndex(trade);
                if ((*left.names)[index] == (*right.names)[index])
                    continue;
                Difference d;
                d.kind = kind;
                d.trade = trade;
                d.fromText = (*left.names)[index];
                d.toText = (*right.names)[index];
                out.differences.push_back(d);
            }
        }
    }

} // namespace

// An error ends the comparison early, with the differences found until then still in the result,
// so a caller must look at error before taking the list as whole.
RomDiff::Result RomDiff::between(FileSystem& files, RomHandle& a, RomHandle& b)
{
    Result out;
    if (!a.location().found() || !b.location().found())
        out.unreadable.push_back("the trade file");
    else
        compareRecords(a, b, out);
    // The names do not depend on the trade file, so they are compared even when it was not found.
    compareNames(a, b, out);

    const auto left = dialogueOf(files, a, out.unreadable, out.error);
    if (out.error)
        return out;
    const auto right = dialogueOf(files, b, out.unreadable, out.error);
    if (out.error)
        return out;
    const GameInfo& game = a.game();
    std::set<int> compared; // a bank two trades share is told once, at the first
    for (int record = 0; record < game.tradeCount; ++record) {
        const DialogueBanks banks = game.dialogueOf(record);
        for (int slot = 0; slot < banks.count; ++slot) {
            const int bank = banks.banks[static_cast<std::size_t>(slot)];
            if (!compared.insert(bank).second)
                continue;
            const auto l = left.find(bank);
            const auto r = right.find(bank);
            // A bank missing on either side was already noted as unreadable by dialogueOf(), alone
            // or with its whole archive.
            if (l == left.end() || r == right.end())
                continue;
            // Runs to the longer bank: with 3 texts against 5, entries 3 and 4 are compared with
            // an empty text, and so are told only if they are not empty themselves.
            const std::size_t count = std::max(l->second.size(), r->second.size());
            for (std::size_t entry = 0; entry < count; ++entry) {
                // Being const, it has the same type as the map's texts, so the references below
                // bind to either without a copy.
                const MessageFile::Codes none;
                const auto& from = entry < l->second.size() ? l->second[entry] : none;
                const auto& to = entry < r->second.size() ? r->second[entry] : none;
                if (from == to)
                    continue;
                Difference d;
                d.kind = Difference::Kind::Text;
                // Records count from 0 and trades from 1: record 0 is trade 1. The sort below goes
                // by this number.
                d.trade = record + 1;
                d.bank = bank;
                d.entry = entry;
                d.fromText = TradeDialogue::shown(from);
                d.toText = TradeDialogue::shown(to);
                out.differences.push_back(d);
            }
        }
    }
    // Trade by trade; within a trade, the record, the names, the texts.
    std::stable_sort(out.differences.begin(), out.differences.end(),
        [](const Difference& x, const Difference& y) { return x.trade < y.trade; });
    // No differences means equal ROMs only if unreadable is empty as well.
    return out;
}

} // namespace quendle
