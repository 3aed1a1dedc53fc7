// ours
#include "SessionTarget.h"
#include "CartridgeHeader.h"
#include "FuzzInput.h"
#include "InvariantChecker.h"
#include "RomFixture.h"
#include "ScratchDir.h"
#include "TradeTable.h"

// std
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

// POSIX
#include <sys/stat.h>
#include <unistd.h>

namespace quendle {

namespace {

    constexpr int kMaxCommands = 64;
    // One past the last record of the trade table.
    constexpr std::int64_t kTableEnd
        = TradeTable::kTableOffset + TradeTable::kRecordSize * TradeTable::kTradeCount;

    // One folder for the whole fuzzing process, in memory where possible.
    struct Workspace {
        // Has to stay the first member: the paths below are built from it, and members are
        // initialised in the order they are declared.
        ScratchDir dir { ScratchDir::memoryBase() };
        std::string missing = dir.path("missing.nds");
        std::string folder = dir.path("folder.nds");
        std::string fifo = dir.path("fifo.nds");
        Workspace()
        {
            ::mkdir(folder.c_str(), 0755);
            ::mkfifo(fifo.c_str(), 0644);
        }
        std::string file(unsigned i) const { return dir.path("rom" + std::to_string(i) + ".nds"); }
    };

    Workspace& workspace()
    {
        // All runs in the process share this one folder, so a run finds the files of the one
        // before it and makeFile has to clear each path first.
        static Workspace* instance = new Workspace; // lives as long as the process
        // A static initialiser runs once, so the exit handler is registered once however often
        // this is called. Deleting the workspace there runs the destructor of ScratchDir.
        static const bool cleanup = [] {
            std::atexit([] { delete instance; });
            return true;
        }();
        (void)cleanup;
        return *instance;
    }

    // Draws one of 8 codes; 0 and 7 both fall to the default, which makes ADAE twice as likely as
    // each other choice.
    std::string readCode(FuzzInput& in)
    {
        switch (in.below(SessionScript::kCodes)) {
        case SessionScript::Pearl:
            return "APAE";
        case SessionScript::RawCode: {
            std::string raw;
            for (int i = 0; i < 4; ++i)
                raw += static_cast<char>(in.u8());
            return raw;
        }
        case SessionScript::Lowercase:
            return "adae";
        case SessionScript::LastLetter:
            return "ADAX";
        case SessionScript::NulEnd:
            // The length is given because a string built from the literal alone would stop at the
            // NUL and hold three characters.
            return std::string("ADA\0", 4);
        case SessionScript::BlankEnd:
            return "APA ";
        default:
            return "ADAE";
        }
    }

    // Reads shape, length, code and values in the order SessionScript lays them down. The length
    // is read even for shapes that ignore it, or the bytes after it would be taken for the wrong
    // fields.
    void makeFile(FuzzInput& in, const std::string& path)
    {
        const unsigned shape = in.below(SessionScript::kShapes);
        const unsigned length = in.u16();
        const std::string code = readCode(in);
        std::array<TradeValues, 4> trades = RomFixture::shippedTrades();
        switch (in.below(SessionScript::kValueKinds)) {
        case SessionScript::AllOnes:
            trades.fill({ 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF });
            break;
        case SessionScript::RawValues:
            // Braces evaluate their items from left to right, so the four values of each trade
            // take the input in a fixed order; plain function arguments would not promise that.
            for (TradeValues& t : trades)
                t = { in.u16(), in.u16(), in.u16(), in.u16() };
            break;
        case SessionScript::NoRow:
            trades = { { { 494, 600, 465, 0 }, { 0x8000, 0xFFFE, 0xFFFF, 0xFFFF },
                { 0, 0, 0, 0x7FFF }, { 1000, 0x7FFF, 0x8001, 1 } } };
            break;
        default:
            break;
        }
        std::int64_t size = RomFixture::kRomSize;
        switch (shape) {
        case SessionScript::Small:
            size = length % 4097;
            break;
        case SessionScript::NearTable:
            // Reaches from 40 bytes before the table to 359 after its start: a length of 0 gives
            // the former, 40 ends the file right at the table, 399 gives the latter.
            size = TradeTable::kTableOffset - 40 + length % 400;
            break;
        case SessionScript::Stub:
            size = length % 20;
            break;
        default:
            break;
        }
        std::error_code ignored;
        // Replace may have left a link here, and writing through it would change another file. A
        // path that does not exist is no problem, so the error is dropped.
        std::filesystem::remove(path, ignored); // a file, or what Replace left there
        RomFixture::write(path, code, trades, size);
        // The fixture writes whole records only; a file that ends inside the
        // table gets the part of the record it reaches.
        const std::int64_t tableStart = TradeTable::kTableOffset;
        if (size > tableStart && size < kTableEnd) {
            // Rounds down to the start of the record the file ends in. If records had 16 bytes, a
            // file ending 40 past the table's start would get 8 filler bytes from 32 on. On a
            // record boundary the filler is empty.
            const std::int64_t from = tableStart
                + (size - tableStart) / TradeTable::kRecordSize * TradeTable::kRecordSize;
            RomFixture::writeBytes(
                path, from, std::vector<std::uint8_t>(static_cast<std::size_t>(size - from), 0x77));
        }
    }

    int listRow(FuzzInput& in, TradeList list)
    {
        const int rows = rowsOf(list).rowCount();
        // Gives -1 to rows - 1; a draw of 0 becomes -1, which is no row of the list.
        return static_cast<int>(in.below16(static_cast<unsigned>(rows + 1))) - 1;
    }

    std::string idText(FuzzInput& in)
    {
        const std::string alphabet = SessionScript::kIdAlphabet;
        std::string text;
        const unsigned length = in.below(10);
        for (unsigned i = 0; i < length; ++i) {
            const std::uint8_t b = in.u8();
            // The alphabet has 17 characters, so bytes below 0x20 wrap around: 0x0A is the blank,
            // and both 0x00 and 0x11 are "0".
            text += b < 0x20 ? alphabet[b % alphabet.size()] : static_cast<char>(b);
        }
        return text;
    }

} // namespace

std::string SessionTarget::run(const std::uint8_t* data, std::size_t size, std::string* trace)
{
    Workspace& ws = workspace();
    FuzzInput in(data, size);

    const unsigned fileCount = 1 + in.below(3);
    std::vector<std::string> files;
    for (unsigned i = 0; i < fileCount; ++i) {
        files.push_back(ws.file(i));
        makeFile(in, files.back());
    }

    // Made after every file is on disk, so each path given to watch already exists.
    auto checker = std::make_unique<InvariantChecker>();
    for (const std::string& path : files)
        checker->watch(path);
    // Stops at the first broken invariant, so later commands do not run on a state already known
    // to be wrong. The cap bounds the time one long input can take.
    for (int n = 0; n < kMaxCommands && !in.empty() && checker->ok(); ++n) {
        switch (in.below(SessionScript::kOps)) {
        case SessionScript::Open:
        case SessionScript::OpenToo: {
            // The special targets come after the files. With two files, 0 and 1 are files, 2 is
            // missing, 3 the folder, 4 the fifo and 5 cancelled, which leaves the path empty.
            const unsigned target = in.below(fileCount + SessionScript::kSpecials);
            std::string path;
            if (target < fileCount)
                path = files[target];
            else if (target == fileCount + SessionScript::Missing)
                path = ws.missing;
            else if (target == fileCount + SessionScript::Folder)
                path = ws.folder;
            else if (target == fileCount + SessionScript::Fifo)
                path = ws.fifo;
            checker->openRom(path);
            break;
        }
        case SessionScript::Select:
        case SessionScript::SelectToo:
            checker->selectTrade(static_cast<int>(in.below(6)));
            break;
        case SessionScript::Row: {
            // The list is drawn before the row because its row count sets the range of the draw.
            const auto list = static_cast<TradeList>(in.below(3));
            checker->selectRow(list, listRow(in, list));
            break;
        }
        case SessionScript::Id:
            checker->typeId(idText(in));
            break;
        case SessionScript::SetCode: {
            const std::string& path = files[in.below(fileCount)];
            // Read outside the callback, so the script moves on by the same number of bytes even
            // when the file is too short to take the code.
            const std::string code = readCode(in);
            checker->changeOnDisk({ path }, [&] {
                // A file below the minimum size is left as it is.
                if (RomFixture::fileSize(path) >= CartridgeHeader::kMinimumRomSize)
                    RomFixture::writeBytes(path, CartridgeHeader::kGameCodeOffset,
                        std::vector<std::uint8_t>(code.begin(), code.end()));
            });
            break;
        }
        case SessionScript::Rewrite: {
            const std::string& path = files[in.below(fileCount)];
            checker->changeOnDisk({ path }, [&] { makeFile(in, path); });
            break;
        }
        case SessionScript::Fault: {
            const auto op = kFileOps[in.below(static_cast<unsigned>(kFileOps.size()))];
            // Drawn in a statement of its own, as are the operation and the error, so the script's
            // bytes are used in a fixed order. The count starts at 1 and ends at 24.
            const int nth = 1 + static_cast<int>(in.below(24));
            const auto& errors = SessionScript::faultErrors();
            checker->files().arm(op, nth, errors[in.below(static_cast<unsigned>(errors.size()))]);
            break;
        }
        case SessionScript::Replace: {
            const unsigned file = in.below(fileCount);
            const std::string& path = files[file];
            const unsigned by = in.below(SessionScript::kReplacements);
            checker->changeOnDisk({ path }, [&] {
                std::error_code ignored;
                // The path must be free first: mkdir, mkfifo and symlink all fail on a name that
                // exists.
                std::filesystem::remove(path, ignored);
                switch (by) {
                case SessionScript::ByFolder:
                    ::mkdir(path.c_str(), 0755);
                    break;
                case SessionScript::ByFifo:
                    ::mkfifo(path.c_str(), 0644);
                    break;
                case SessionScript::LinkToNext:
                    // The last file links to the first, and with a single file the link points to
                    // itself. The next file need not exist, as a link may dangle.
                    std::filesystem::create_symlink(files[(file + 1) % fileCount], path, ignored);
                    break;
                case SessionScript::LinkToItself:
                    std::filesystem::create_symlink(path, path, ignored);
                    break;
                // Removed needs nothing more, the path is already gone.
                default:
                    break;
                }
            });
            break;
        }
        default:
            checker->saveRom();
            break;
        }
    }
    // The trace is filled after a run without findings too, while the return value stays empty
    // then.
    if (trace)
        *trace = checker->report();
    return checker->ok() ? std::string() : checker->report();
}

} // namespace quendle
