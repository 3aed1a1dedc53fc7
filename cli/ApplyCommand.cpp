// ours
#include "ApplyCommand.h"
#include "ChangeReport.h"
#include "CommandFailure.h"
#include "DocumentPlan.h"
#include "ImportCommand.h"
#include "JsonError.h"
#include "RomHandle.h"
#include "RomWords.h"

// std
#include <algorithm>

namespace quendle {

namespace {

    // Quotes a path for the one line it gets, so that a name with a tab or
    // a newline can't forge another ROM's line.
    std::string shown(const std::string& path)
    {
        std::string out;
        // The loop variable is unsigned so that a UTF-8 byte such as 0xC3 is not negative: it
        // passes the test below and is copied as it is, and the shift and mask stay within the
        // digit table.
        for (unsigned char c : path) {
            // The backslash is escaped too, so a name that literally contains \x0a can't be taken
            // for one with a newline. A newline, 0x0A, gives 0 for its high half and 10 for its
            // low half, and so comes out as \x0a.
            if (c < 0x20 || c == 0x7F || c == '\\') {
                static const char digits[] = "0123456789abcdef";
                out += "\\x";
                out += digits[c >> 4];
                out += digits[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
        return out;
    }

    int count(const CommitResult& result)
    {
        // Dialogue texts are not in this number, only trade fields and names.
        return static_cast<int>(result.fields.size() + result.names.size());
    }

} // namespace

std::string ApplyCommand::summary() const
{
    return "Apply one JSON file as export writes it to many ROMs, each on its own";
}

void ApplyCommand::declare(Declarations& command)
{
    offer(command.value("CHANGES", options_.document, "The JSON file, or - for standard input")
              .required(),
        Values::JsonFile);
    offer(command.values("ROM", options_.roms, "The ROM files (.nds)").required(), Values::RomFile);
    // Only a pointer to write_ is kept here; the options are added later by declareNamed() or
    // declareRest(). kPlainWrite leaves out --include-text, --output and --patch, so a batch is
    // written in place or run dry.
    writeOptionsOnDemand(write_, kPlainWrite);
}

// A document that can't be read or parsed ends the command before a ROM is opened. After that, a
// CommandFailure belongs to the ROM that raised it: it becomes that ROM's line and the loop goes
// on with the next.
int ApplyCommand::runAlone(
    FileSystem& files, std::istream& in, std::ostream& out, std::ostream& err, bool quiet)
{
    const Options& options = options_;
    const std::string source
        = options.document == "-" ? std::string("standard input") : options.document;
    nlohmann::ordered_json document;
    try {
        const std::string text = ImportCommand::readDocument(options.document, in);
        // The inner try turns a parse error into a CommandFailure, so that the outer catch reports
        // reading and parsing alike. It sits inside the outer one because describe() needs the
        // text that was parsed.
        try {
            document = nlohmann::ordered_json::parse(text);
        } catch (const nlohmann::ordered_json::exception& e) {
            throw CommandFailure(kRefused,
                source + " is not JSON that can be read: " + JsonError::describe(e, text)
                    + "; no ROM was written.");
        }
    } catch (const CommandFailure& failure) {
        err << "quendle-trades: " << failure.what() << '\n';
        return failure.code();
    }

    // Worked out once, for every game of the batch, not once a ROM.
    DocumentPlan plan(document, source);
    // The exit codes rise from done (0) through refused (1) to an I/O failure (3), so the largest
    // is the worst: one refused ROM and one failed write make the command end with 3.
    int worst = kDone;
    for (const std::string& path : options.roms) {
        int code = kDone;
        std::string line;
        try {
            RomHandle::Opening opening;
            const auto access
                = write_.dryRun ? RomHandle::Access::Read : RomHandle::Access::ReadWrite;
            RomHandle::Options everything;
            everything.readEverything = true;
            everything.followMoves = true;
            // Each ROM is looked up once, under the commit lock its save keeps.
            everything.holdCommitLock = true;
            auto rom = RomHandle::open(files, path, access, opening, everything);
            // These are printed before the handle is tested, so they appear for a ROM that could
            // not be opened as well, and under quiet too.
            for (const auto* list : { &opening.notices, &opening.warnings }) {
                for (const std::string& notice : *list)
                    err << "quendle-trades: " << path << ": " << notice << '\n';
            }
            // No handle has two outcomes: a refused ROM gives the refusal code, and any other
            // status counts as an I/O failure, told with whichever of message and error is there.
            if (!rom) {
                if (opening.status == RomHandle::Opening::Status::Refused)
                    throw CommandFailure(kRefused, RomWords::notARom(opening.gameCode));
                throw CommandFailure(kIoFailure,
                    (opening.message.empty() ? std::string() : opening.message + " ")
                        + (opening.error ? opening.error->description : std::string()));
            }
            ChangeSet changes = plan.changes(*rom);
            changes.setDialogue(write_.dialogue);
            const CommitResult result = rom->commit(changes, write_.dryRun);
            // Told before the status is looked at, so that a commit that failed still shows what
            // it found.
            ChangeReport::notices(result, path, err);
            // close() runs whatever the status is, but its error counts only after a save. It then
            // replaces the "saved" line with a failure; for other outcomes the commit's own status
            // is what gets told.
            if (auto closed = rom->close(); closed && result.status == CommitResult::Status::Saved)
                throw CommandFailure(kIoFailure, closed->description);
            switch (result.status) {
            case CommitResult::Status::Saved:
                line = "saved, " + std::to_string(count(result)) + " changed";
                break;
            case CommitResult::Status::Planned:
                line = "would change " + std::to_string(count(result)) + " (dry run)";
                break;
            case CommitResult::Status::Unchanged:
                line = "unchanged";
                break;
            default:
                // Thrown only as far as the catch below, which words it like a failure to open.
                throw CommandFailure(static_cast<ExitCode>(ChangeReport::exitCode(result)),
                    ChangeReport::failure(result, path));
            }
        } catch (const CommandFailure& failure) {
            code = failure.code();
            std::string why = failure.what();
            // A message may span lines, but a ROM gets one.
            std::replace(why.begin(), why.end(), '\n', ' ');
            line = (code == kRefused ? "refused: " : "failed: ") + why;
        }
        worst = std::max(worst, code);
        // Quiet, a ROM's line is for a failure or what a dry run would change.
        if (code != kDone || !quiet || write_.dryRun)
            (code == kDone ? out : err)
                << (code == kDone ? "" : "quendle-trades: ") << shown(path) << ": " << line << '\n';
    }
    return worst;
}

} // namespace quendle
