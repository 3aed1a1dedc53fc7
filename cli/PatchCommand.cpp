// ours
#include "PatchCommand.h"
#include "CommandFailure.h"
#include "ExitCode.h"
#include "RomHandle.h"
#include "RomOpener.h"
#include "RomPatch.h"

// std
#include <memory>

namespace quendle {

namespace {

    // A ROM of the games, opened only to be sure of that (and to roll back
    // a save a kill cut short) before its bytes are read for the patch.
    std::string gameOf(FileSystem& files, const std::string& path, std::ostream& err)
    {
        RomHandle::Options options;
        options.readEverything = false;
        const auto rom = RomOpener::open(
            files, path, RomHandle::Access::Read, options, err, "Nothing was written.");
        return rom->gameCode();
    }

} // namespace

std::string PatchCommand::summary() const
{
    return direction_ == Direction::Make
        ? "Write the BPS patch that turns ORIGINAL into EDITED, two ROMs of one game"
        : "Write what a BPS patch makes of ROM into a new file; the ROM is left as it is";
}

// The members serve both directions with different contents: the second argument is a ROM for Make
// and a patch for Apply, and the output is the reverse. The kind of file given to offer() has to
// change along with them.
void PatchCommand::declare(Declarations& command)
{
    if (direction_ == Direction::Make) {
        offer(command.value("ORIGINAL", first_, "The ROM as it was (.nds)").required(),
            Values::RomFile);
        offer(command.value("EDITED", second_, "The ROM as it is now (.nds)").required(),
            Values::RomFile);
        offer(command.value("--output,-o", output_, "The patch to write (.bps)")
                  .required()
                  .text(" PATCH"),
            Values::PatchFile);
        return;
    }
    offer(command.value("ROM", first_, "The ROM the patch is for (.nds)").required(),
        Values::RomFile);
    offer(command.value("PATCH", second_, "The BPS patch (.bps)").required(), Values::PatchFile);
    offer(command.value("--output,-o", output_, "The new ROM to write (.nds)")
              .required()
              .text(" NEW"),
        Values::RomFile);
}

// Does the whole job and returns the exit code. A CommandFailure thrown inside is caught here and
// becomes one line on `err` plus its code; other exceptions pass through. Neither `in` nor `out`
// is used.
int PatchCommand::runAlone(
    FileSystem& files, std::istream&, std::ostream&, std::ostream& err, bool quiet)
{
    try {
        RomPatch::Outcome done;
        if (direction_ == Direction::Make) {
            // Both ROMs are opened and compared before make() is called, so a pair from two games
            // is refused before any patch is begun.
            const std::string original = gameOf(files, first_, err);
            const std::string edited = gameOf(files, second_, err);
            // The whole codes are compared, while the message shows only their first four
            // characters.
            if (original != edited)
                throw CommandFailure(kRefused,
                    first_ + " and " + second_ + " are ROMs of two games (" + original.substr(0, 4)
                        + " and " + edited.substr(0, 4)
                        + "); a patch is made between ROMs of one game. " + "Nothing was written.");
            done = RomPatch::make(files, first_, second_, output_);
        } else {
            done = RomPatch::apply(files, first_, second_, output_);
        }
        if (done.status == RomPatch::Status::Refused)
            throw CommandFailure(kRefused, done.problem + ". Nothing was written.");
        // The text starts with the error's description, or with the output path when there is no
        // error object. `written` picks the ending: the file was written but may not be on disk,
        // or it was not written at all.
        if (done.status == RomPatch::Status::Failed)
            throw CommandFailure(kIoFailure,
                (done.error ? done.error->description : output_) + ". " + output_
                    + (done.written ? " may not have reached the disk." : " was not written."));
        // `quiet` silences only this success line; failures are still printed.
        if (!quiet)
            err << "quendle-trades: Wrote " << output_ << " (" << done.size << " bytes); " << first_
                << " is as it was.\n";
        return kDone;
    } catch (const CommandFailure& failure) {
        err << "quendle-trades: " << failure.what() << '\n';
        return failure.code();
    }
}

} // namespace quendle
