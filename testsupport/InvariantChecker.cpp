// ours
#include "InvariantChecker.h"
#include "GameTable.h"
#include "WindowWords.h"

// std
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace quendle {

namespace {

    // Changed bytes reported one by one before the rest are only counted.
    constexpr int kStraysShown = 8;

    const char* fieldName(TradeField field)
    {
        switch (field) {
        case TradeField::RequestedSpecies:
            return "RequestedSpecies";
        case TradeField::OfferedSpecies:
            return "OfferedSpecies";
        case TradeField::HeldItem:
            return "HeldItem";
        case TradeField::IdNo:
            return "IdNo";
        }
        return "?";
    }

    // The buffer has ample room: 0x, at most 16 digits and the terminator take 19 characters. A
    // negative value would print as its two's complement.
    std::string hex(std::int64_t value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "0x%llX", static_cast<long long>(value));
        return text;
    }

    std::string shown(std::optional<std::uint16_t> value)
    {
        return value ? hex(*value) : std::string("(none)");
    }

    // Printable form of user text for the log: bytes outside ASCII as \xNN.
    std::string quoted(const std::string& text)
    {
        std::string out = "\"";
        // unsigned char matters: a negative char would be widened with its sign and print as
        // FFFFFFE9 instead of E9. Quotes and backslashes are escaped as well, so the end of the
        // text is unmistakable in the log.
        for (unsigned char c : text) {
            if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
                out += static_cast<char>(c);
            } else {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
                out += escaped;
            }
        }
        return out + "\"";
    }

    // True only for the prefix followed by one or more digits and nothing else: "Error: 53"
    // passes, while "Error: " and "Error: 5a" don't. checkMessages uses it both to judge titles
    // and to recognise that a failure was reported.
    bool isErrorTitle(const std::string& title)
    {
        const std::string prefix = "Error: ";
        if (title.size() <= prefix.size() || title.compare(0, prefix.size(), prefix) != 0)
            return false;
        for (std::size_t i = prefix.size(); i < title.size(); ++i) {
            if (title[i] < '0' || title[i] > '9')
                return false;
        }
        return true;
    }

    // Where a changed byte lies: which trade and field, or nowhere known.
    struct FieldByte {
        int trade = 0;
        TradeField field = TradeField::RequestedSpecies;
    };
    // Searches every field of every trade, counting trades from 1. It asks TradeTable::fieldOffset
    // for the position, as FileSnapshot::field does, so both agree on the layout. Either byte of a
    // field leads to the same answer.
    std::optional<FieldByte> fieldByteAt(std::int64_t offset)
    {
        for (int trade = 1; trade <= TradeTable::kTradeCount; ++trade) {
            for (TradeField field : kTradeFields) {
                const std::int64_t at = TradeTable::fieldOffset(trade, field);
                if (offset >= at && offset < at + TradeTable::kFieldWidth)
                    return FieldByte { trade, field };
            }
        }
        return std::nullopt;
    }

} // namespace

// The editor is given the checker's own view and file layer. The checks later read view_ and
// files_ directly to learn what a command did.
InvariantChecker::InvariantChecker()
    : editor_(view_, files_)
{
}

// Works out independently what number the typed ID stands for, so that expectedAfterSave doesn't
// rely on the editor's own parsing. Spaces and tabs around the number are dropped: " 1e3 " gives
// 1000. Range is left to the caller, so -5 and 70000 are still numbers here.
std::optional<double> InvariantChecker::idTextValue(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t'))
        --last;
    const std::string number = text.substr(first, last - first);
    if (number.empty())
        return std::nullopt;
    // strtod alone would also take hexadecimal, "inf" and "nan"; this filter turns them away
    // first.
    for (char c : number) {
        const bool plain
            = (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E';
        if (!plain)
            return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    // The whole text must be consumed, so "1.2.3" and "12-" are refused. Something like "1e400"
    // overflows to infinity and is refused by isfinite.
    if (end != number.c_str() + number.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// An existing snapshot is kept: taking a new one here would hide a change made since the last
// command. An empty path stands for a cancelled open and isn't watched.
void InvariantChecker::watch(const std::string& path)
{
    if (!path.empty() && watched_.find(path) == watched_.end())
        watched_.emplace(path, FileSnapshot::take(path));
}

// Takes new snapshots of all watched files after the change, so that the next command isn't blamed
// for it. The listed paths become watched if they weren't yet.
void InvariantChecker::changeOnDisk(
    const std::vector<std::string>& paths, const std::function<void()>& change)
{
    change();
    for (const std::string& path : paths)
        watched_[path] = FileSnapshot::take(path);
    // Links make any watched path a possible alias of a changed one.
    for (auto& [path, snapshot] : watched_)
        snapshot = FileSnapshot::take(path);
    log_.push_back("(outside the editor) files changed");
}

// The index is a message count taken earlier. It is clamped to the present count, so a value too
// large gives an empty list rather than an invalid range.
std::vector<RecordingView::Message> InvariantChecker::messagesSince(std::size_t index) const
{
    const auto& all = view_.messages();
    return { all.begin() + static_cast<std::ptrdiff_t>(std::min(index, all.size())), all.end() };
}

std::vector<RecordingView::Message> InvariantChecker::lastMessages() const
{
    return messagesSince(lastMessagesFrom_);
}

// Needs a log entry to exist, because it reads log_.back(); begin adds one before any check runs.
// The number equals the 1-based position that report prints for the command.
void InvariantChecker::fail(const std::string& what)
{
    violations_.push_back(
        "after command " + std::to_string(log_.size()) + " (" + log_.back() + "): " + what);
}

std::string InvariantChecker::report() const
{
    std::ostringstream out;
    out << "Commands:\n";
    for (std::size_t i = 0; i < log_.size(); ++i)
        out << "  " << (i + 1) << ". " << log_[i] << "\n";
    if (violations_.empty())
        return out.str();
    out << "Violations:\n";
    for (const std::string& v : violations_)
        out << "  " << v << "\n";
    return out.str();
}

// Records everything the checks compare against, so it must run before the command touches the
// editor or view. The label is logged first so that failures found later name this command.
InvariantChecker::Step InvariantChecker::begin(Command kind, const std::string& label)
{
    log_.push_back(label);
    Step step;
    step.kind = kind;
    step.messagesBefore = view_.messages().size();
    step.faultBefore = files_.fired();
    step.activeBefore = editor_.activeRomPath();
    step.selectedBefore = editor_.selectedTrade();
    // Both arrays are indexed by the enum values. A field for which listOf gives nothing has no
    // row to record; the ID's text is kept in idBefore instead.
    for (TradeField field : kTradeFields) {
        step.storedBefore[static_cast<std::size_t>(field)] = editor_.storedValue(field);
        if (const auto list = TradeEditor::listOf(field))
            step.rowsBefore[static_cast<std::size_t>(*list)] = view_.selectedListRow(*list);
    }
    step.idBefore = view_.idText();
    step.gameNameBefore = view_.gameName();
    step.gameNameShowsBefore = view_.gameNameShows();
    step.placeBefore = view_.placeName();
    step.editingBefore = view_.editingEnabled();
    return step;
}

// Runs the checks between two sets of snapshots: watched_ still holds the files as they were
// before the command, and after holds them as they are now. Messages are added to the log entry
// last, so violations quote the bare command.
void InvariantChecker::end(const Step& step)
{
    lastMessagesFrom_ = step.messagesBefore;
    std::map<std::string, FileSnapshot> after;
    for (const auto& [path, snapshot] : watched_)
        after.emplace(path, FileSnapshot::take(path));

    checkFiles(step, after);
    checkMessages(step);
    switch (step.kind) {
    case Command::Open:
        checkOpen(step);
        break;
    case Command::Select:
        checkSelect(step, after);
        break;
    case Command::Save:
        checkSave(step, after);
        break;
    // Edits have no check of their own; checkFiles and checkMessages already require that they
    // change no field and show no message.
    case Command::EditRow:
    case Command::EditId:
        break;
    }
    // This has to follow the checks. Moving it earlier would compare the new files with
    // themselves, and no change would ever be found.
    watched_ = std::move(after);
    // What the user saw goes beside the command in the report.
    for (const auto& m : messagesSince(step.messagesBefore))
        log_.back() += " -> [" + (m.title.empty() ? std::string() : m.title + ": ") + m.text + "]";
}

// Applies to every command and every watched path. Type and length are compared first because
// changedOffsets needs two regular files of equal size; a difference there ends the comparison for
// that path.
void InvariantChecker::checkFiles(
    const Step& step, const std::map<std::string, FileSnapshot>& after)
{
    for (const auto& [path, before] : watched_) {
        const FileSnapshot& now = after.at(path);
        if (before.isRegularFile() != now.isRegularFile()) {
            fail(path + (now.isRegularFile() ? " appeared" : " disappeared"));
            continue;
        }
        if (!now.isRegularFile())
            continue;
        if (before.size() != now.size()) {
            fail(path + ": length changed from " + std::to_string(before.size()) + " to "
                + std::to_string(now.size()));
            continue;
        }
        if (before.restChecksum() != now.restChecksum())
            fail(path + ": bytes far from the trade table changed");

        // A set, so a field with both bytes changed is reported once. Stray bytes are counted
        // separately: 20 of them give eight lines and then "and 12 more such bytes".
        std::set<std::pair<int, TradeField>> changedFields;
        int strays = 0;
        for (std::int64_t offset : FileSnapshot::changedOffsets(before, now)) {
            const auto where = fieldByteAt(offset);
            if (where) {
                changedFields.insert({ where->trade, where->field });
            } else if (++strays <= kStraysShown) {
                fail(path + ": byte at " + hex(offset) + " outside the sixteen fields changed");
            }
        }
        if (strays > kStraysShown)
            fail(path + ": and " + std::to_string(strays - kStraysShown) + " more such bytes");
        for (const auto& [trade, field] : changedFields) {
            const std::string what = path + ": trade " + std::to_string(trade) + " "
                + fieldName(field) + " changed from " + shown(before.field(trade, field)) + " to "
                + shown(now.field(trade, field));
            // A changed field is acceptable only if all four conditions hold: the command is a
            // save, the path is the ROM in use, the file was accepted beforehand and the trade was
            // the selected one. sameFile is asked rather than comparing paths, since a link can
            // give one file two names. With no trade selected the last test fails too, and 0 is
            // printed.
            if (step.kind != Command::Save)
                fail(what + " by a command that is not Save ROM");
            else if (!files_.sameFile(path, step.activeBefore))
                fail(what + ", but the ROM in use is " + quoted(step.activeBefore));
            else if (!before.accepted())
                fail(what + ", but the file's game code was not accepted at that moment");
            else if (trade != step.selectedBefore)
                fail(what + ", but the selected trade is "
                    + std::to_string(step.selectedBefore.value_or(0)));
        }
    }
}

// Rules for message boxes that hold whatever the command was. A title may be empty or an error
// title, and a failure counts as reported if there is an error title or a warning icon.
void InvariantChecker::checkMessages(const Step& step)
{
    const auto messages = messagesSince(step.messagesBefore);
    bool toldOfFailure = false;
    for (const auto& m : messages) {
        if (m.text.empty())
            fail("a message box without text");
        if (!m.title.empty() && !isErrorTitle(m.title))
            fail("a message box titled " + quoted(m.title));
        if (m.text == TradeEditor::kSaved && m.icon != MessageIcon::Information)
            fail("\"Trade Data Saved\" without the information icon");
        if (isErrorTitle(m.title) || m.icon == MessageIcon::Warning)
            toldOfFailure = true;
    }
    // Counts the fault even when it was reported properly, so faultsFired_ tells how many commands
    // met one.
    if (faultFiredDuring(step)) {
        ++faultsFired_;
        if (!toldOfFailure)
            fail("an injected file failure passed without an error box or a warning");
    }
    if ((step.kind == Command::EditRow || step.kind == Command::EditId) && !messages.empty())
        fail("editing a control showed a message");
}

// Only the command during which fired() goes from false to true counts. If it was already true
// beforehand, a later command isn't held responsible for that fault.
bool InvariantChecker::faultFiredDuring(const Step& step) const
{
    return !step.faultBefore && files_.fired();
}

// Compares the window with the values in a Step, not with a saved view, which lets checkOpen pass
// an altered copy describing a window it expects. The active ROM path isn't compared here; callers
// that care test it themselves.
bool InvariantChecker::viewUnchanged(const Step& step) const
{
    for (std::size_t i = 0; i < step.rowsBefore.size(); ++i) {
        if (view_.selectedListRow(static_cast<TradeList>(i)) != step.rowsBefore[i])
            return false;
    }
    return view_.idText() == step.idBefore && view_.gameName() == step.gameNameBefore
        && view_.placeName() == step.placeBefore && view_.editingEnabled() == step.editingBefore
        && editor_.selectedTrade() == step.selectedBefore;
}

void InvariantChecker::checkOpen(const Step& step)
{
    const auto messages = messagesSince(step.messagesBefore);
    if (step.path.empty()) {
        if (!messages.empty())
            fail("a cancelled open showed a message");
        if (!viewUnchanged(step) || editor_.activeRomPath() != step.activeBefore)
            fail("a cancelled open changed the window or the ROM in use");
        return;
    }
    // The snapshot from before the command, and the path is certain to be present because openRom
    // and runAs call watch first.
    const FileSnapshot& file = watched_.at(step.path);
    // Acceptance is recognised by a name having been shown during this command. Comparing names
    // alone would miss opening a second ROM of the same game, where the text stays equal.
    const bool shownName
        = view_.gameNameShows() != step.gameNameShowsBefore && !view_.gameName().empty();
    // Remembers whether the file in use was refused on being opened again, perhaps under another
    // name. Refusing an unrelated file leaves the flag as it was; checkSelect reads it later.
    if (file.accepted())
        inUseRefused_ = false;
    else if (!step.activeBefore.empty() && files_.sameFile(step.activeBefore, step.path))
        inUseRefused_ = true;

    // The expected name comes from the code in the file itself, looked up in GameTable, so a name
    // shown for a wrong or unreadable code is caught.
    if (shownName) {
        const auto code = file.gameCode();
        const GameInfo* game = code ? GameTable::find(*code) : nullptr;
        const std::string expected = game ? std::string(game->displayName) : std::string();
        if (expected.empty())
            fail("the game name " + quoted(view_.gameName()) + " was shown for a file whose code "
                + (code ? quoted(*code) : std::string("is missing")) + " is not accepted");
        else if (view_.gameName() != expected)
            fail("the game name " + quoted(view_.gameName()) + " was shown for code "
                + quoted(*code));
        if (editor_.activeRomPath() != step.path)
            fail("an accepted ROM did not become the ROM in use");
        if (!view_.editingEnabled())
            fail("an accepted ROM left the editing controls disabled");
        return;
    }
    if (messages.empty())
        fail("Open ROM neither accepted the file nor said why");
    // An accepted code may still fail to open if an injected fault struck during this very
    // command.
    if (file.accepted() && !faultFiredDuring(step))
        fail("a file with an accepted game code was not opened");
    // Refusing the ROM in use itself ends its use, and its name leaves the header.
    const bool dropped = editor_.activeRomPath().empty() && !step.activeBefore.empty();
    if (dropped && !files_.sameFile(step.activeBefore, step.path))
        fail("refusing " + quoted(step.path) + " ended the use of another ROM");
    else if (!dropped && editor_.activeRomPath() != step.activeBefore)
        fail("a file that was not accepted became the ROM in use");
    if (dropped && !view_.gameName().empty())
        fail("the ROM in use was refused but the header still shows " + quoted(view_.gameName()));
    if (dropped && (editor_.selectedTrade() || view_.shownTrade))
        fail("the ROM in use was refused but a trade is still chosen");
    // ...and nothing of it stays on show: no values, no place.
    if (dropped
        && (!view_.idText().empty() || !view_.placeName().empty()
            || view_.selectedListRow(TradeList::RequestedSpecies) != -1
            || view_.selectedListRow(TradeList::OfferedSpecies) != -1
            || view_.selectedListRow(TradeList::HeldItem) != -1))
        fail("the ROM in use was refused but its trade's values are still shown");
    // Builds the window that should now be on show. If the ROM in use was dropped, its name,
    // trade, rows, ID and place are expected to be blank; otherwise everything must be as before.
    // editingBefore is left alone, so the state of the controls must not change in either case.
    Step unchanged = step;
    if (dropped) {
        unchanged.gameNameBefore.clear();
        unchanged.selectedBefore.reset();
        unchanged.rowsBefore = { -1, -1, -1 };
        unchanged.idBefore.clear();
        unchanged.placeBefore.clear();
    }
    if (!viewUnchanged(unchanged))
        fail("a file that was not accepted changed the window");
}

void InvariantChecker::checkSelect(
    const Step& step, const std::map<std::string, FileSnapshot>& after)
{
    const auto messages = messagesSince(step.messagesBefore);
    // A trade number outside the valid range must be ignored completely: no message and no change
    // in the window.
    if (!TradeTable::isValidTrade(step.trade)) {
        if (!messages.empty() || !viewUnchanged(step))
            fail("selecting a trade that does not exist changed something");
        return;
    }
    // Here the window must also stay as it was, but the user has to be told why.
    if (step.activeBefore.empty()) {
        if (!viewUnchanged(step))
            fail("selecting a trade with no ROM in use changed the window");
        if (messages.empty())
            fail("selecting a trade with no ROM in use passed in silence");
        return;
    }
    const auto found = after.find(step.activeBefore);
    // The files here have no file table: only a game with a fixed place for
    // its trades has them there; for any other the trade file is missing,
    // and the model says so and chooses nothing (it may know it from the
    // open, before the file changed again).
    const auto saysNoTradeFile = [&] {
        // Both conditions come from the editor's present state, and the message must equal the
        // expected wording exactly. Any other message doesn't excuse the command from the checks
        // that follow.
        if (!editor_.game() || editor_.location().found())
            return false;
        const std::string text = WindowWords::tradeFile(*editor_.game(), editor_.location());
        for (const auto& m : messages) {
            if (m.text == text)
                return true;
        }
        return false;
    };
    if (saysNoTradeFile()) {
        // Fails only if this command made the selection. Asking again for a trade that was already
        // selected may leave it selected.
        if (editor_.selectedTrade() == step.trade && step.selectedBefore != step.trade)
            fail("a trade of a ROM without its trade file was chosen");
        return;
    }
    if (found != after.end()) {
        const auto code = found->second.gameCode();
        const GameInfo* game = code ? GameTable::find(*code) : nullptr;
        if (game && game->fixedTableOffset == 0 && messages.empty())
            fail("a ROM without its trade file let a trade be chosen in silence");
    }
    if (editor_.selectedTrade() != step.trade)
        fail("the selected trade is " + std::to_string(editor_.selectedTrade().value_or(0)));
    if (view_.placeName() != TradeTable::placeName(step.trade))
        fail("the place shown is " + quoted(view_.placeName()));

    // Shown values are compared with the file as it is after the command. If the ROM in use isn't
    // watched there is no snapshot, and any value the editor holds is reported as not being in the
    // file.
    const FileSnapshot* file = found == after.end() ? nullptr : &found->second;
    bool unreadable = false;
    bool anyShown = false;
    for (TradeField field : kTradeFields) {
        const auto stored = editor_.storedValue(field);
        const std::string name = fieldName(field);
        // Fields are judged one by one, so some may be readable and others not. An unreadable one
        // must show nothing, either no row or an empty ID box, so that an old value can't pass for
        // a current one.
        if (!stored) {
            unreadable = true;
            if (const auto list = TradeEditor::listOf(field)) {
                if (view_.selectedListRow(*list) != -1)
                    fail(name + " could not be read but a row is still selected");
            } else if (!view_.idText().empty()) {
                fail("the ID could not be read but the box shows " + quoted(view_.idText()));
            }
            continue;
        }
        anyShown = true;
        const auto inFile = file ? file->field(step.trade, field) : std::nullopt;
        if (!inFile)
            fail(name + " shows " + hex(*stored) + " for bytes the file does not hold");
        else if (*inFile != *stored)
            fail(name + " shows " + hex(*stored) + " but the file holds " + hex(*inFile));
        if (const auto list = TradeEditor::listOf(field)) {
            // Read as a signed number: 0xFFFF becomes -1 and selects no row, while 0x0005 selects
            // row 5 if the list is that long. A value past the last row also gives -1.
            const int value = static_cast<std::int16_t>(*stored);
            const int row = value >= 0 && value < rowsOf(*list).rowCount() ? value : -1;
            if (view_.selectedListRow(*list) != row)
                fail(name + " " + hex(*stored) + " selects row "
                    + std::to_string(view_.selectedListRow(*list)));
        } else if (view_.idText() != std::to_string(*stored)) {
            fail("the ID " + hex(*stored) + " shows as " + quoted(view_.idText()));
        }
    }
    if (unreadable && messages.empty())
        fail("a field could not be read and the user was not told");
    if (anyShown && inUseRefused_)
        fail("trade values were read from " + quoted(step.activeBefore)
            + ", the ROM in use that Open ROM has since refused");
}

// Works out from the state before the save what each field should hold afterwards: a value, no
// change, or a refusal. It looks only at the window and the values the editor had read, never at
// the file.
InvariantChecker::Expected InvariantChecker::expectedAfterSave(
    const Step& step, TradeField field) const
{
    Expected expected;
    const auto stored = step.storedBefore[static_cast<std::size_t>(field)];
    if (const auto list = TradeEditor::listOf(field)) {
        const int row = step.rowsBefore[static_cast<std::size_t>(*list)];
        expected.what = Expected::What::Value;
        if (row != -1) {
            expected.value = static_cast<std::uint16_t>(row & 0xFFFF);
        } else if (!stored) {
            // Nothing was read and nothing was chosen, so there is no value to write and the field
            // must be left alone.
            expected.what = Expected::What::Unchanged;
        } else {
            // No row shown: the value without a row is kept, a deselected row
            // becomes 0xFFFF.
            const int value = static_cast<std::int16_t>(*stored);
            // For example, a stored 0x0005 that has a row but is now deselected becomes 0xFFFF,
            // while a stored value beyond the list is written back as it was.
            const bool hasRow = value >= 0 && value < rowsOf(*list).rowCount();
            expected.value = hasRow ? 0xFFFF : *stored;
        }
        return expected;
    }
    // The ID couldn't be read and the box still holds the model's own text, so the user typed
    // nothing new. Without this case that text would be judged as input and might count as
    // refused.
    if (!stored && step.idBefore == view_.idTextFromModel()) {
        expected.what = Expected::What::Unchanged;
        return expected;
    }
    const auto value = idTextValue(step.idBefore);
    // The limits apply before any rounding, so 65535.4 is refused although it would round to
    // 65535.
    if (!value || *value < 0 || *value > 65535) {
        expected.what = Expected::What::Refused;
        return expected;
    }
    expected.what = Expected::What::Value;
    expected.value = *value;
    return expected;
}

// Half a unit of tolerance leaves the rounding of a fraction open: for 12.5 both 12 and 13 match,
// for 12.3 only 12. Whole numbers must match exactly. Refused never matches, so checkSave accepts
// it only when the save failed and the field is untouched.
bool InvariantChecker::matches(const Expected& expected, std::optional<std::uint16_t> before,
    std::optional<std::uint16_t> after)
{
    switch (expected.what) {
    case Expected::What::Unchanged:
        return before == after;
    case Expected::What::Refused:
        return false;
    case Expected::What::Value:
        return after && std::fabs(static_cast<double>(*after) - expected.value) <= 0.5;
    }
    return false;
}

void InvariantChecker::checkSave(const Step& step, const std::map<std::string, FileSnapshot>& after)
{
    const auto messages = messagesSince(step.messagesBefore);
    if (messages.empty()) {
        fail("Save ROM ended without a word to the user");
        return;
    }
    bool saved = false;
    bool errorBox = false;
    for (const auto& m : messages) {
        saved = saved || m.text == TradeEditor::kSaved;
        errorBox = errorBox || isErrorTitle(m.title);
    }
    if (saved)
        ++savedCount_;

    // 0 stands for no selection, as trades are counted from 1.
    const int trade = step.selectedBefore.value_or(0);
    const auto beforeFile = watched_.find(step.activeBefore);
    const auto afterFile = after.find(step.activeBefore);
    const bool known = TradeTable::isValidTrade(trade) && beforeFile != watched_.end()
        && afterFile != after.end() && afterFile->second.isRegularFile();
    // Without a valid trade and a regular, watched file there are no fields to compare. All that
    // can be required is that success wasn't claimed.
    if (!known) {
        if (saved)
            fail("\"Trade Data Saved\" though no trade of a known ROM could be written");
        return;
    }
    if (saved && errorBox)
        fail("\"Trade Data Saved\" came together with an error box");
    if (saved && !beforeFile->second.accepted())
        fail("\"Trade Data Saved\" for a file whose game code was not accepted");

    for (TradeField field : kTradeFields) {
        const Expected expected = expectedAfterSave(step, field);
        const auto was = beforeFile->second.field(trade, field);
        const auto now = afterFile->second.field(trade, field);
        const bool changed = was != now;
        // Each field may hold what the window asked for, or, after a failed save, what it held
        // before. A save that breaks off halfway therefore passes as long as the fields it reached
        // got the right values. Once success is reported, an unchanged field is no excuse.
        if (matches(expected, was, now) || (!saved && !changed))
            continue;
        std::string want = expected.what == Expected::What::Unchanged ? "unchanged"
            : expected.what == Expected::What::Refused
            ? "nothing, the ID " + quoted(step.idBefore) + " is refused"
            : std::to_string(expected.value);
        fail(std::string(saved ? "\"Trade Data Saved\" but " : "a failed save wrote ")
            + fieldName(field) + " of trade " + std::to_string(trade) + " is " + shown(now)
            + " (was " + shown(was) + "), the window showed " + want);
    }
}

// Puts any body through the same checks as a real command, in place of the editor call the other
// methods make. The body gets the checker's own editor and view, so whatever it does to them is
// judged as if the given command had done it.
void InvariantChecker::runAs(Command command, const Body& body, const std::string& path, int trade)
{
    watch(path);
    Step step = begin(command, "stand-in command");
    step.path = path;
    step.trade = trade;
    body(editor_, view_);
    end(step);
}

// watch comes first so that a file seen for the first time has a snapshot from before the editor
// opens it.
void InvariantChecker::openRom(const std::string& path)
{
    watch(path);
    Step step = begin(Command::Open, path.empty() ? "open: cancelled" : "open " + quoted(path));
    step.path = path;
    editor_.openRom(path);
    end(step);
}

void InvariantChecker::selectTrade(int trade)
{
    Step step = begin(Command::Select, "select trade " + std::to_string(trade));
    step.trade = trade;
    editor_.selectTrade(trade);
    end(step);
}

void InvariantChecker::selectRow(TradeList list, int row)
{
    static const char* names[] = { "Combo1", "Combo2", "Combo3" };
    Step step = begin(Command::EditRow,
        std::string("choose row ") + std::to_string(row) + " in "
            + names[static_cast<std::size_t>(list)]);
    // Goes through the view as a user's choice would, not through the editor. The names array
    // above is indexed by the list's enum value and has three entries.
    view_.userSelectRow(list, row);
    end(step);
}

void InvariantChecker::typeId(const std::string& text)
{
    Step step = begin(Command::EditId, "type ID " + quoted(text));
    view_.userTypeId(text);
    end(step);
}

// Takes no arguments: the file and trade to check are the ones begin records as active and
// selected before the save starts.
void InvariantChecker::saveRom()
{
    Step step = begin(Command::Save, "save");
    editor_.saveRom();
    end(step);
}

} // namespace quendle
