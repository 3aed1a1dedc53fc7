// ours
#include "TradesCommand.h"
#include "CommandFailure.h"
#include "CommandLine.h"
#include "FdOutput.h"
#include "RomCopy.h"
#include "RomOpener.h"
#include "RomPatch.h"
#include "RomWords.h"

// std
#include <cstring>
#include <sstream>

namespace quendle {

TradesCommand::TradesCommand(
    FileSystem& files, std::istream& in, std::ostream& out, std::ostream& err)
    : files_(files)
    , in_(in)
    , out_(out)
    , err_(err)
{
}

int TradesCommand::run(int argc, const char* const* argv)
{
    bool quiet = false;
    CommandLine line(quiet, CommandLine::firstWord(argc, argv));
    if (const auto code = line.parse(argc, argv, out_, err_))
        return finish(*code);
    int result = kDone;
    try {
        result = dispatch(*line.chosen(), quiet);
    } catch (const CommandFailure& failure) {
        err_ << "quendle-trades: " << failure.what() << '\n';
        result = failure.code();
    }
    return finish(result);
}

int TradesCommand::dispatch(Command& command, bool quiet)
{
    const Command::Rom rom = command.rom();
    switch (rom.use) {
    case Command::Use::OwnRoms:
        return command.runAlone(files_, in_, out_, err_, quiet);
    case Command::Use::List: {
        auto handle = openRom(rom.path, RomHandle::Access::Read, true);
        CommandContext context { *handle, in_, out_, err_, quiet };
        loadAll(*handle);
        command.run(context);
        break;
    }
    case Command::Use::ReadBytes: {
        auto handle = openRom(rom.path, RomHandle::Access::Read, false);
        CommandContext context { *handle, in_, out_, err_, quiet };
        command.run(context);
        break;
    }
    case Command::Use::WriteBytes: {
        auto handle = openRom(rom.path, RomHandle::Access::ReadWrite, false);
        CommandContext context { *handle, in_, out_, err_, quiet };
        command.run(context);
        closeRom(*handle);
        break;
    }
    case Command::Use::Change:
        changeRom(rom, quiet, [&](CommandContext& context) { command.run(context); });
        break;
    }
    return kDone;
}

int TradesCommand::finish(int result)
{
    out_.flush();
    if (out_)
        return result;
    // Said once, here, with the system's reason where the stream kept it.
    std::string why;
    if (const auto* fd = dynamic_cast<const FdOutput*>(out_.rdbuf()); fd && fd->error() != 0)
        why = std::string(": ") + std::strerror(fd->error());
    err_ << "quendle-trades: cannot write to standard output" << why << '\n';
    return kIoFailure;
}

std::unique_ptr<RomHandle> TradesCommand::openRom(
    const std::string& path, RomHandle::Access access, bool needTrades, bool readEverything)
{
    RomHandle::Options options;
    options.readEverything = readEverything;
    // Every command sets fields and names on the bytes it finds under the lock.
    options.followMoves = true;
    // A command that saves takes the commit lock before its look-up and
    // plans from what it read under it.
    options.holdCommitLock = access == RomHandle::Access::ReadWrite;
    auto handle = RomOpener::open(files_, path, access, options, err_,
        access == RomHandle::Access::Read ? "Nothing was read." : "Nothing was read or written.");
    if (!needTrades)
        return handle;
    const TradeLocation& location = handle->location();
    switch (location.kind) {
    case TradeLocation::Kind::FixedOffsets:
    case TradeLocation::Kind::FileTable:
        break;
    case TradeLocation::Kind::NotFound:
    case TradeLocation::Kind::Damaged:
        throw CommandFailure(kRefused,
            path + ": " + RomWords::tradeFile(handle->game(), location)
                + ". Nothing was read or changed.");
    case TradeLocation::Kind::ReadFailed:
        throw CommandFailure(kIoFailure, location.error ? location.error->description : path);
    }
    return handle;
}

void TradesCommand::changeRom(
    const Command::Rom& use, bool quiet, const std::function<void(CommandContext&)>& command)
{
    const std::string& rom = use.path;
    const std::string& output = use.output;
    const bool dryRun = use.dryRun;
    const bool readEverything = use.readEverything;
    // Quiet, a change says nothing when it is made; a dry run still lists it.
    std::ostream discard(nullptr);
    std::ostream& out = quiet && !dryRun ? discard : out_;
    if ((output.empty() && use.patch.empty()) || dryRun) {
        auto handle = openRom(rom, dryRun ? RomHandle::Access::Read : RomHandle::Access::ReadWrite,
            true, readEverything);
        CommandContext context { *handle, in_, out, err_, quiet };
        command(context);
        closeRom(*handle);
        return;
    }
    if (!use.patch.empty() && !output.empty())
        throw CommandFailure(kUsage, "--output and --patch cannot be given together");
    const std::string& patch = use.patch;
    const std::string option = patch.empty() ? "--output" : "--patch";
    const std::string target = patch.empty() ? output : patch;
    // A patch is made from a copy the change goes into, which never takes a name.
    RomCopy copy(files_, rom, patch.empty() ? output : patch + ".quendle-edited");
    if (!patch.empty()) {
        if (const std::string why = RomCopy(files_, rom, patch).refusal(); !why.empty())
            throw CommandFailure(kUsage, option + ": " + why + ". Nothing was written.");
    }
    if (const std::string why = copy.refusal(); !why.empty())
        throw CommandFailure(kUsage, option + ": " + why + ". Nothing was written.");
    // Opened first so that a save cut short is rolled back before it is
    // copied, and a ROM that is refused is never copied at all.
    openRom(rom, RomHandle::Access::Read, true)->close();
    if (auto failure = copy.begin())
        throw CommandFailure(
            kIoFailure, failure->description + ". " + target + " was not written.");
    // What the command says is held back until the new file has its name: a
    // "Saved." of the part file is no saved output.
    std::ostringstream heldOut;
    std::ostringstream heldErr;
    const auto release = [&] {
        out_ << heldOut.str();
        err_ << heldErr.str();
    };
    try {
        auto handle = openRom(copy.part(), RomHandle::Access::ReadWrite, true, readEverything);
        CommandContext context { *handle, in_, quiet ? discard : heldOut, heldErr, quiet };
        command(context);
        closeRom(*handle);
    } catch (const CommandFailure&) {
        release();
        throw;
    }
    if (!patch.empty()) {
        const RomPatch::Outcome made = RomPatch::make(files_, rom, copy.part(), patch);
        if (made.status == RomPatch::Status::Refused)
            throw CommandFailure(kUsage, "--patch: " + made.problem + ". Nothing was written.");
        if (made.status == RomPatch::Status::Failed)
            throw CommandFailure(kIoFailure,
                (made.error ? made.error->description : patch) + ". " + patch
                    + (made.written ? " may not have reached the disk." : " was not written."));
        release();
        if (!quiet)
            err_ << "quendle-trades: Wrote the patch " << patch << " (" << made.size << " bytes); "
                 << rom << " is as it was.\n";
        return;
    }
    if (auto failure = copy.finish())
        throw CommandFailure(kIoFailure,
            failure->description + ". " + output
                + (copy.named() ? " may not have reached the disk." : " was not written."));
    release();
    if (!quiet)
        err_ << "quendle-trades: Wrote " << output << "; " << rom << " is as it was.\n";
}

void TradesCommand::loadAll(RomHandle& rom)
{
    // Everything a listing shows is read before a line of it is written, so
    // that a failed read leaves no half listing behind.
    for (int trade = 1; trade <= rom.tradeCount(); ++trade) {
        const auto& loaded = rom.trade(trade);
        // A record the file cuts short still has the fields before its end.
        if (loaded.error && loaded.error->number != FileError::InputPastEnd)
            throw CommandFailure(kIoFailure, loaded.error->description);
    }
    // Only a failed read stops the listing. A ROM whose names are unavailable for another reason
    // is still listed, with that reason.
    const auto& names = rom.names();
    if (names.error)
        throw CommandFailure(kIoFailure, names.error->description);
}

// A write can fail as late as the close, so every changing command has to end here before it may
// report success.
void TradesCommand::closeRom(RomHandle& rom)
{
    if (auto failure = rom.close())
        throw CommandFailure(
            kIoFailure, failure->description + ". The bytes may not have reached the disk.");
}

} // namespace quendle
