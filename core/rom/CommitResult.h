#pragma once

// ours
#include "FileError.h"
#include "FileSpan.h"
#include "TradeRecord.h"

// std
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// What one commit came to, as values: exactly what was written (or, for a dry
// run, what would be), or why nothing was. Each program words these in its
// own terms; none reads `message` to decide what happened.
struct CommitResult {
    enum class Status {
        Saved, // written and flushed
        Unchanged, // the file held every value already: nothing written
        Planned, // a dry run: nothing written
        Refused, // see `reason`: nothing written
        Conflict, // another program changed what was shown: nothing written
        Failed, // the file layer failed: `error`, and `romChanged` says whether bytes moved
    };
    enum class Reason {
        None,
        Value, // a value or a name the game can't take
        NoTrades, // the ROM's trade file is missing or damaged
        NoNames, // the ROM's names are missing or damaged
        NamesTooLong, // the names don't fit their file
        PastEnd, // a record or a run lies past the file's end
        NotAccepted, // the file no longer holds the game code it was opened with
        TradesMoved, // another program rebuilt the ROM: its trade file moved
        NamesMoved, // another program rebuilt the ROM: its message archive moved
        NoJournal, // a write of several runs, and no journal can be made beside the ROM
        SizeChanged, // for Failed: written, but another program changed the file's size
        NoRoom, // a file must grow and the ROM has no room for it
        Dialogue, // what a trader says can't be kept in step with a species change
    };

    struct Field {
        int trade = 0;
        RecordField field {};
        std::uint32_t before = 0;
        std::uint32_t after = 0;
        bool known = true; // whether `before` could be read at all
    };
    struct Name {
        std::size_t index = 0;
        std::string before;
        std::string after;
    };
    // What the window showed and what the file holds now, field by field.
    struct Difference {
        int trade = 0;
        std::optional<RecordField> field;
        std::optional<std::size_t> nameIndex;
        std::uint32_t shown = 0;
        std::uint32_t now = 0;
        std::string shownName;
        std::string nowName;
    };

    Status status = Status::Failed;
    Reason reason = Reason::None;
    // For the user: the detail of a refusal (which value, which name, which
    // file), or how a failure left the ROM. A refusal's never says what that
    // means for the file: each program adds that in its own words.
    std::string message;
    std::optional<FileError> error;
    // For Failed: whether any byte of the ROM may differ from before.
    bool romChanged = false;

    std::vector<Field> fields;
    std::vector<Name> names;
    std::vector<Difference> differences; // for Conflict
    // What the traders say, where a species changed: every text that names
    // it, written or listed.
    struct DialogueText {
        int trade = 0;
        int bank = 0;
        std::size_t entry = 0;
        bool own = true; // the trade's own words, else another's that names it
        bool written = false;
        std::string note;
        std::string before;
        std::string after;
    };
    std::vector<DialogueText> dialogue;
    // For Reason::Dialogue: the message archive's bank that could not be
    // kept in step.
    int dialogueBank = -1;
    // The message archive moved to free space (its old copy kept), or grew
    // where it stands last (archiveFrom and archiveTo then start at one
    // offset), and how far the ROM grew for it (0 on a padded ROM).
    bool archiveMoved = false;
    FileSpan archiveFrom;
    FileSpan archiveTo;
    // The ROM's padding where the archive went: what its old copy becomes.
    std::uint8_t archivePadding = 0xFF;
    // The old copy is padding again: the move is on the disk and nothing
    // else uses those bytes. False leaves it as it was, or part filled where
    // the program was stopped: room not yet given back.
    bool archiveReclaimed = false;
    std::int64_t grownBy = 0;
    std::int64_t rawOffset = 0;
    std::size_t rawCount = 0; // bytes of the raw run that differed
    int runs = 0; // runs written (or to be written)
    bool journalled = false;
    // What the commit found on its way, for the user whatever the status: a
    // journal of another save that was set aside, or rolled back first.
    std::vector<std::string> notices;

    bool wrote() const { return status == Status::Saved || romChanged; }
};

} // namespace quendle
