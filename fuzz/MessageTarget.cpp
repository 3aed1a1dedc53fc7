// ours
#include "MessageTarget.h"
#include "FuzzInput.h"
#include "GameTable.h"
#include "MemoryRomFile.h"
#include "MessageFile.h"
#include "TextCodec.h"
#include "TradeNames.h"

// std
#include <algorithm>
#include <iterator>

namespace quendle {

namespace {

    using Bytes = std::vector<std::uint8_t>;

    // The number of guard bytes on each side of the message file, and so also the file's offset
    // inside the ROM that run() builds.
    constexpr std::int64_t kGuard = 32;

    // A few of each kind: letters, a space, a character outside ASCII, one
    // the games lack, and bytes that are not UTF-8 alone.
    const char* const kAlphabet[] = { "A", "z", " ", "9", "é", "♂", "…", "[", "\xC3", "\n" };

    // Reports any call that reaches outside the message file's span.
    class SpanRomFile : public MemoryRomFile {
    public:
        // `size` is the length of the message file without its guards. The report is held by
        // reference, so it must outlive this object.
        SpanRomFile(Bytes bytes, std::int64_t size, std::string& report)
            : MemoryRomFile(std::move(bytes))
            , size_(size)
            , report_(report)
        {
        }
        // Notes a call outside the span in the report first, then passes it on unchanged.
        Result read(std::int64_t offset, std::uint8_t* data, std::size_t count) override
        {
            inside(offset, static_cast<std::int64_t>(count), "read");
            return MemoryRomFile::read(offset, data, count);
        }
        Result write(std::int64_t offset, const std::uint8_t* data, std::size_t count) override
        {
            ++writes;
            inside(offset, static_cast<std::int64_t>(count), "write");
            return MemoryRomFile::write(offset, data, count);
        }
        int writes = 0;

    private:
        // Returns nothing; a bad range only adds a line to the report. For a 10-byte file the span
        // is 32 to 42, so 2 bytes at 40 pass and 3 are reported. A count too large for the signed
        // type turns negative and is caught by the second test.
        void inside(std::int64_t offset, std::int64_t count, const char* what)
        {
            if (offset < kGuard || count < 0 || offset + count > kGuard + size_)
                report_ += std::string(what) + " outside the message file\n";
        }
        std::int64_t size_;
        std::string& report_;
    };

    // Joins the bytes before and after the span, so one comparison covers both guards. The ROM
    // must hold at least kGuard + size bytes.
    Bytes outside(const Bytes& rom, std::int64_t size)
    {
        Bytes out(rom.begin(), rom.begin() + kGuard);
        out.insert(out.end(), rom.begin() + kGuard + size, rom.end());
        return out;
    }

} // namespace

// Writes the fields in the order run() reads them. They come back unchanged only while the row and
// name are in range and there are at most 12 characters; with 13 the length would read as 0 and
// the characters would become the start of the file.
std::vector<std::uint8_t> MessageTarget::input(const std::vector<std::uint8_t>& file, int name,
    const std::vector<std::uint8_t>& characters, int gameRow)
{
    Bytes bytes { static_cast<std::uint8_t>(gameRow), static_cast<std::uint8_t>(name),
        static_cast<std::uint8_t>(characters.size()) };
    bytes.insert(bytes.end(), characters.begin(), characters.end());
    bytes.insert(bytes.end(), file.begin(), file.end());
    return bytes;
}

// Tests the message file in three stages: MessageFile alone on the bare bytes, then TradeNames
// reading it between guards, then a save of one changed name. The save is modelled on copies:
// rewrite() gives the new span, which is put into a second ROM image and read back from there.
std::string MessageTarget::run(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const GameInfo& game = GameTable::begin()[in.below(static_cast<unsigned>(GameTable::count()))];
    const TradeNames rules(game);
    // One value more than there are names; the extra one, equal to the count, means that no name
    // is changed.
    const unsigned name = in.below(static_cast<unsigned>(rules.count() + 1));
    const unsigned length = in.below(13);
    std::string newName;
    for (unsigned i = 0; i < length; ++i)
        newName += kAlphabet[in.below(std::size(kAlphabet))];
    Bytes file;
    while (!in.empty())
        file.push_back(in.u8());
    const auto fileSize = static_cast<std::int64_t>(file.size());

    std::string report;
    auto expect = [&](bool ok, const std::string& what) {
        if (!ok)
            report += what + "\n";
    };

    // The reader alone, on exactly the file's bytes.
    std::string problem;
    const auto message = MessageFile::decode(file.data(), file.size(), problem);
    expect(message || !problem.empty(), "a refused message file has no reason");
    if (message) {
        for (const MessageFile::Entry& entry : message->entries()) {
            // Each text must have a character, start after the header and the whole entry table,
            // and end within the file at two bytes a character. The length is widened to 64 bits
            // before it is doubled, so the sum cannot wrap.
            expect(entry.length >= 1
                    && entry.offset >= MessageFile::kHeaderSize
                            + MessageFile::kEntrySize * message->entries().size()
                    && entry.offset + 2 * std::uint64_t { entry.length } <= file.size(),
                "an accepted entry lies outside the file's texts");
        }
        std::size_t overflow = 0;
        // Compares size, texts and free room after decoding again, not the raw bytes.
        const auto same = message->relaid(message->texts(), overflow);
        expect(same && same->size() == file.size(), "laying the file's own texts out again failed");
        if (same) {
            std::string relaidProblem;
            const auto relaid = MessageFile::decode(same->data(), same->size(), relaidProblem);
            expect(
                relaid && relaid->texts() == message->texts() && relaid->room() == message->room(),
                "laying the file's own texts out again changed them");
        }
        const Bytes fresh = MessageFile::encode(message->texts(), message->key());
        std::string again;
        const auto back = MessageFile::decode(fresh.data(), fresh.size(), again);
        expect(back && back->texts() == message->texts(), "encode does not decode to its texts");
        // The room is counted in bytes, so the difference is what the header, the table and the
        // packed texts take.
        expect(fresh.size() <= file.size() - message->room(),
            "a fresh file of the texts is larger than the packed texts of the old one");
    }

    // The names through a ROM file, with guard bytes around the span.
    Bytes rom(kGuard, 0xA5);
    rom.insert(rom.end(), file.begin(), file.end());
    rom.insert(rom.end(), kGuard, 0x5A);
    // Works on its own copy of the ROM, so `rom` stays the untouched original for the comparisons
    // below.
    SpanRomFile romFile(rom, fileSize, report);
    const auto reading = rules.read(romFile, kGuard, fileSize);
    // Names may be read exactly when the file decodes, holds as many texts as the game row has
    // names, and is no longer than the largest file allowed.
    const bool eight = message && message->texts().size() == rules.count();
    expect(reading.names.has_value() == (eight && fileSize <= TradeNames::kLargestFile),
        "the names are read when the message file is not sound, or the other way round");
    expect(reading.names || !reading.problem.empty(), "unreadable names have no reason");
    expect(romFile.reads() <= 1 && romFile.bytesRead() <= file.size(),
        "reading the names read more than the message file once");
    // Nothing is left to check when there are no names to change or the input chose to change
    // none.
    if (!reading.names || name >= rules.count())
        return report;

    TradeNames::Names names = *reading.names;
    // Must be worked out before the assignment below; the new name can happen to equal the old
    // one.
    const bool changed = names[name] != newName;
    names[name] = newName;
    // What a commit writes into the span: the file laid out anew.
    const Bytes span(rom.begin() + kGuard, rom.begin() + kGuard + fileSize);
    std::string refusal;
    const auto laid = rules.rewrite(span, names, refusal);
    Bytes after = rom;
    if (laid) {
        expect(laid->size() == span.size(), "a names save changed the size of their file");
        std::copy(laid->begin(), laid->end(), after.begin() + kGuard);
    }
    expect(outside(after, fileSize) == outside(rom, fileSize), "a save wrote outside the span");
    enum class Status { Saved, Unchanged, Refused };
    // No layout means refused; a layout equal to the old span means there is nothing to write.
    const Status status = !laid ? Status::Refused
        : *laid == span         ? Status::Unchanged
                                : Status::Saved;

    // The plain model: a changed name must meet the limits, and its growth
    // must fit in the room left after the packed texts.
    std::string unused;
    const auto codes = TextCodec::encode(newName, unused);
    const std::size_t old = message->texts()[name].size();
    const bool acceptable = rules.check(name, newName).empty();
    // Only growth needs room: from 5 codes to 8 takes 2 * 3 = 6 bytes, while a shorter name takes
    // none. The test also keeps the unsigned difference from wrapping, and `codes` is used only
    // once the name is known to be acceptable.
    const bool fits
        = acceptable && 2 * (codes->size() > old ? codes->size() - old : 0) <= message->room();
    if (!changed) {
        // Both other results are allowed, since laying out the same names may still give other
        // bytes.
        expect(status != Status::Refused, "saving the same names was refused");
    } else if (!fits) {
        expect(status == Status::Refused && !refusal.empty(),
            "a name the game or the room cannot take was not refused");
    } else {
        expect(status == Status::Saved, "an acceptable name that fits was not saved: " + refusal);
    }
    if (status != Status::Saved) {
        expect(after == rom, "a save that was not made changed bytes");
        return report;
    }
    MemoryRomFile reread(after);
    const auto now = rules.read(reread, kGuard, fileSize);
    expect(now.names && *now.names == names, "the saved names do not read back");
    // With 10 bytes of room, a name going from 5 codes to 8 leaves (10 + 10 - 16) / 2 = 2 free
    // characters.
    if (now.names)
        expect(now.freeCharacters == (message->room() + 2 * old - 2 * codes->size()) / 2,
            "the room after a save is not what the name took from it");
    return report;
}

} // namespace quendle
