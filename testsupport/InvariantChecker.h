#pragma once

// ours
#include "FaultyFileSystem.h"
#include "FileSnapshot.h"
#include "RecordingView.h"
#include "TradeEditor.h"

// std
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// Runs the user's commands against a TradeEditor and a recording view and,
// after each one, checks what must hold whatever the file and whatever the
// user did:
//  - no file changes length, appears or disappears;
//  - only the sixteen fields' 32 bytes ever change, only during Save ROM, only
//    in the selected trade, only in the file in use, and only when that file
//    held an accepted game code at that moment;
//  - every field a save changed holds what the window showed, and "Trade Data
//    Saved" appears only when all four do and no error box came with it;
//  - what a trade shows is what the file holds, and nothing is shown from a
//    file that has just been refused;
//  - the user is always told: Save always answers, a file that is not opened
//    says why, an unreadable field says so, and an injected fault never
//    passes in silence.
// Violations are collected, each with the numbered command that caused it.
class InvariantChecker {
public:
    InvariantChecker();

    // The commands, as the window would start them. An empty path is a
    // cancelled open-file dialog.
    void openRom(const std::string& path);
    void selectTrade(int trade);
    void selectRow(TradeList list, int row);
    void typeId(const std::string& text);
    void saveRom();

    enum class Command { Open, Select, EditRow, EditId, Save };
    using Body = std::function<void(TradeEditor&, RecordingView&)>;
    // Runs `body` in place of the editor's own command, under that command's
    // checks; `path` and `trade` are what the command would have been given.
    // Lets the checker's own tests show that it catches each kind of fault.
    void runAs(Command command, const Body& body, const std::string& path = {}, int trade = 0);

    // Something outside the editor changes files; the new state of every
    // watched file becomes the baseline. `paths` are watched from then on.
    void changeOnDisk(const std::vector<std::string>& paths, const std::function<void()>& change);
    // Files given to openRom are watched by themselves; others can be added.
    void watch(const std::string& path);

    const TradeEditor& editor() const { return editor_; }
    const RecordingView& view() const { return view_; }
    // The editor's files: faults and hooks are armed here.
    FaultyFileSystem& files() { return files_; }

    bool ok() const { return violations_.empty(); }
    const std::vector<std::string>& violations() const { return violations_; }
    // The violations and the commands that led to them, for a failure report.
    std::string report() const;

    // Messages shown by the last command.
    std::vector<RecordingView::Message> lastMessages() const;
    int savedCount() const { return savedCount_; }
    // Commands during which an injected fault fired.
    int faultsFired() const { return faultsFired_; }

    // The value of an ID text as a plain decimal number, or nothing when it is
    // not one: blanks around it, a sign, digits, a fraction and an exponent.
    static std::optional<double> idTextValue(const std::string& text);

private:
    // The expected content of one field after a save.
    struct Expected {
        enum class What { Value, Unchanged, Refused } what = What::Unchanged;
        double value = 0; // for the ID, the number typed; rounding may move it by 0.5
    };

    struct Step {
        Command kind = Command::Open;
        std::string path;
        int trade = 0;
        std::size_t messagesBefore = 0;
        bool faultBefore = false;
        std::string activeBefore;
        std::optional<int> selectedBefore;
        std::array<int, 3> rowsBefore {};
        std::string idBefore;
        std::array<std::optional<std::uint16_t>, 4> storedBefore {};
        std::string gameNameBefore;
        int gameNameShowsBefore = 0;
        std::string placeBefore;
        bool editingBefore = false;
    };

    Step begin(Command kind, const std::string& label);
    void end(const Step& step);

    void checkFiles(const Step& step, const std::map<std::string, FileSnapshot>& after);
    void checkMessages(const Step& step);
    void checkOpen(const Step& step);
    void checkSelect(const Step& step, const std::map<std::string, FileSnapshot>& after);
    void checkSave(const Step& step, const std::map<std::string, FileSnapshot>& after);
    Expected expectedAfterSave(const Step& step, TradeField field) const;
    static bool matches(const Expected& expected, std::optional<std::uint16_t> before,
        std::optional<std::uint16_t> after);

    std::vector<RecordingView::Message> messagesSince(std::size_t index) const;
    bool viewUnchanged(const Step& step) const;
    bool faultFiredDuring(const Step& step) const;
    void fail(const std::string& what);

    RecordingView view_;
    FaultyFileSystem files_;
    TradeEditor editor_;
    std::map<std::string, FileSnapshot> watched_;
    // Open ROM has refused the very file in use since a ROM was last accepted.
    bool inUseRefused_ = false;
    std::vector<std::string> log_;
    std::size_t lastMessagesFrom_ = 0;
    std::vector<std::string> violations_;
    int savedCount_ = 0;
    int faultsFired_ = 0;
};

} // namespace quendle
