// ours
#include "TradeNames.h"
#include "MemoryRomFile.h"
#include "MessageFile.h"
#include "TextCodec.h"

// std
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;
    using Names = TradeNames::Names;

    const TradeNames& diamond()
    {
        // Built on the first call and shared by the tests after it. The lookup result is
        // dereferenced directly, so the game table must hold this code before any test can run.
        static const TradeNames names(*GameTable::find("ADAE"));
        return names;
    }

    // The position decides what a name is: 0 to 3 are the nicknames of trades 1 to 4, and 4 to 7
    // the trainer names of the same trades. Index 6, "Mindy", is therefore the trainer name of
    // trade 3, which is how the refusal messages below count.
    const Names kShipped
        = { "Kazza", "Charap", "Gaspar", "Foppa", "Hilary", "Norton", "Mindy", "Meister" };

    constexpr std::int64_t kAt = 48; // where the message file starts in the ROM

    // Keeps the order of the names. value() throws if a name has no encoding, so a sample name the
    // codec does not know ends the test instead of giving a shorter file.
    std::vector<MessageFile::Codes> codesOf(const Names& names)
    {
        std::vector<MessageFile::Codes> texts;
        for (const std::string& name : names) {
            std::string problem;
            texts.push_back(TextCodec::encode(name, problem).value());
        }
        return texts;
    }

    // A ROM of guard bytes around the message file, which may be cut short.
    struct Rom {
        Bytes bytes;
        // Counted after any cut and without the guard bytes, so it is the length to pass on to
        // read() and save().
        std::int64_t size; // of the message file
    };

    // `cut` drops bytes from the end of the message file and lowers the size by as much, so a
    // reader finds the file ending early with guard bytes right behind it. It must not exceed the
    // length of the message.
    Rom rom(const Bytes& message, std::size_t cut = 0)
    {
        // The guards in front and behind have different values, so bytes moved from one side to
        // the other would show up in a comparison too.
        Bytes bytes(kAt, 0xA5);
        bytes.insert(bytes.end(), message.begin(), message.end() - static_cast<long>(cut));
        bytes.insert(bytes.end(), 48, 0x5A);
        return { bytes, static_cast<std::int64_t>(message.size() - cut) };
    }

    // `spare` is in bytes while the room for names is counted in characters of two bytes each: 7
    // spare bytes give 3 free characters, and 5 give 2.
    Rom shippedRom(std::size_t spare)
    {
        return rom(MessageFile::encode(codesOf(kShipped), 0x1234, spare));
    }

    // The message file's bytes laid out anew with `names`, as a commit writes
    // them into the ROM: the rules alone, no file.
    struct Saved {
        // Unchanged means the rewrite succeeded but gave the bytes already there. The message is
        // filled for Refused and stays empty otherwise.
        enum Status { Written, Unchanged, Refused } status;
        std::string message;
    };

    // Needs a size that is not negative and ends within the ROM, as the iterators are not checked.
    Bytes span(const Bytes& bytes, std::int64_t size)
    {
        return Bytes(bytes.begin() + kAt, bytes.begin() + kAt + size);
    }

    // Everything of the ROM outside the message file.
    Bytes outside(const Bytes& bytes, std::int64_t size)
    {
        Bytes out(bytes.begin(), bytes.begin() + kAt);
        out.insert(out.end(), bytes.begin() + kAt + size, bytes.end());
        return out;
    }

    // Changes `bytes` for the Written status alone; the other two leave them as they were, which
    // the tests confirm by comparing with the ROM they copied.
    Saved save(Bytes& bytes, std::int64_t size, const Names& names)
    {
        const Bytes old = span(bytes, size);
        std::string refusal;
        const auto laid = diamond().rewrite(old, names, refusal);
        if (!laid)
            return { Saved::Refused, refusal };
        // The new file is copied over the old one in place, so it has to keep the exact length: a
        // longer one would run over the guard bytes and a shorter one would leave old bytes at the
        // end.
        EXPECT_EQ(laid->size(), old.size());
        if (*laid == old)
            return { Saved::Unchanged, {} };
        std::copy(laid->begin(), laid->end(), bytes.begin() + kAt);
        return { Saved::Written, {} };
    }

    TEST(TradeNamesTest, ReadsTheShippedNamesAndTheirRoom)
    {
        const Rom r = shippedRom(7);
        MemoryRomFile file(r.bytes);
        const auto reading = diamond().read(file, kAt, r.size);
        ASSERT_TRUE(reading.names) << reading.problem;
        EXPECT_EQ(*reading.names, kShipped);
        // Seven spare bytes hold three whole two-byte characters; the odd byte left over does not
        // count.
        EXPECT_EQ(reading.freeCharacters, 3u);
        // The file is fetched in a single read of exactly its own size, so neither guard is
        // touched.
        EXPECT_EQ(file.reads(), 1);
        EXPECT_EQ(file.bytesRead(), static_cast<std::uint64_t>(r.size));
    }

    TEST(TradeNamesTest, ShorterAndLongerNamesStayInTheFileAndReadBack)
    {
        // The 12 spare bytes give room for 6 more characters. The last case uses them up:
        // "Kazzamataz" is 5 longer than "Kazza" and "Nortons" 1 longer than "Norton". The third
        // case has accented letters, which take several bytes in UTF-8 but count as one character
        // each.
        const Names cases[] = {
            { "Kaz", "Charap", "Gaspar", "Foppa", "Hilary", "Norton", "Mindy", "Meister" },
            { "Kazza", "Charapappa", "Gaspar", "Foppa", "Hilary", "Norton", "Mindy", "Meister" },
            { "A", "B", "C", "D", "E", "F", "G", "Hélène" },
            { "Kazzamataz", "Charap", "Gaspar", "Foppa", "Hilary", "Nortons", "Mindy", "Meister" },
        };
        for (const Names& names : cases) {
            const Rom r = shippedRom(12);
            Bytes bytes = r.bytes;
            const auto saving = save(bytes, r.size, names);
            ASSERT_EQ(saving.status, Saved::Written) << names[0] << saving.message;
            EXPECT_EQ(outside(bytes, r.size), outside(r.bytes, r.size));

            // Reads from the changed copy, so the names have to survive the full way through
            // encoding, laying out and decoding.
            MemoryRomFile after(bytes);
            const auto reading = diamond().read(after, kAt, r.size);
            ASSERT_TRUE(reading.names) << reading.problem;
            EXPECT_EQ(*reading.names, names);
        }
    }

    TEST(TradeNamesTest, ANameOneCharacterTooLongForTheRoomIsRefused)
    {
        const Rom r = shippedRom(5); // two characters of room, one byte over
        Names names = kShipped;
        names[4] = "Hilaryx"; // one more
        names[0] = "Kazzax"; // and another: the room is full
        {
            // Works on a copy of its own, so the next attempt starts again from the shipped names
            // and the 2 free characters.
            Bytes bytes = r.bytes;
            EXPECT_EQ(save(bytes, r.size, names).status, Saved::Written);
        }
        // Now three names are one character longer with room for two, so the total is 1 over.
        // Several names changed, so the message blames them together and not a single trade.
        names[5] = "Nortony";
        Bytes bytes = r.bytes;
        const auto saving = save(bytes, r.size, names);
        EXPECT_EQ(saving.status, Saved::Refused);
        EXPECT_EQ(saving.message,
            "The new names are 1 character too long: shorten one of them or another name of this "
            "ROM (2 characters free).");
        EXPECT_EQ(bytes, r.bytes);

        names = kShipped;
        // Ten characters are within the nickname limit, so it is the room that refuses this one: 4
        // more minus 2 free leaves 2 too long. As a single name changed, the message can point to
        // it.
        names[2] = "Gasparzzzz"; // four more, two free
        Bytes one = r.bytes;
        EXPECT_EQ(save(one, r.size, names).message,
            "Nickname of trade 3 is 2 characters too long: shorten this or another name of this "
            "ROM "
            "(2 characters free).");
        EXPECT_EQ(one, r.bytes);
    }

    TEST(TradeNamesTest, NamesTheGameCannotShowAreRefused)
    {
        // Pairs an index into the names with the bad text. The order must match `reasons`, as the
        // loop walks both with the same index. In the last entry 0xC3 begins a two-byte UTF-8
        // character, but "(" cannot continue it.
        const std::pair<std::size_t, std::string> refused[] = {
            { 0, "" },
            { 6, "" },
            { 1, "Charapappap" }, // 11
            { 5, "Nortonss" }, // 8
            { 3, "Fop[pa" },
            { 7, "Mei\nster" },
            { 2, "\xC3(" },
        };
        const char* reasons[]
            = { "Nickname of trade 1 is empty", "Trainer name of trade 3 is empty",
                  "Nickname of trade 2 has 11 characters; the game shows at most 10.",
                  "Trainer name of trade 2 has 8 characters; the game shows at most 7.",
                  "Nickname of trade 4 cannot be written: the character \"[\" (U+005B) has no code",
                  "Trainer name of trade 4 cannot be written: the character U+000A",
                  "Nickname of trade 3 cannot be written: the text is not valid UTF-8." };
        // Room for 20 more characters, so no refusal here can come from a lack of space.
        const Rom r = shippedRom(40);
        for (std::size_t i = 0; i < std::size(refused); ++i) {
            Names names = kShipped;
            names[refused[i].first] = refused[i].second;
            Bytes bytes = r.bytes;
            const auto saving = save(bytes, r.size, names);
            EXPECT_EQ(saving.status, Saved::Refused) << i;
            // rfind() from position 0 finds the reason only at the very start, which makes this a
            // prefix test; some reasons give just the beginning of the message.
            EXPECT_EQ(saving.message.rfind(reasons[i], 0), 0u) << saving.message;
            EXPECT_EQ(bytes, r.bytes);
            // Checking one name alone has to give the same words as the full rewrite, so both
            // report a bad name alike.
            EXPECT_EQ(diamond().check(refused[i].first, refused[i].second), saving.message);
        }
        // An empty string means accepted. These two names sit exactly on the limits, 10 characters
        // for a nickname and 7 for a trainer name.
        EXPECT_EQ(diamond().check(0, "Kazzamataz"), "");
        EXPECT_EQ(diamond().check(4, "Hilaryy"), "");
    }

    TEST(TradeNamesTest, StoredNamesAreKeptAsTheyAreEvenBeyondTheLimits)
    {
        // A hack's trainer name of 9 codes, one of them outside the table.
        std::vector<MessageFile::Codes> texts = codesOf(kShipped);
        // Nine codes against a limit of seven. 0x0400 has no character, so reading shows it as its
        // hex digits in brackets, "[0400]".
        texts[6] = { 0x0137, 0x0400, 0x014D, 0x0152, 0x0148, 0x015D, 0x015D, 0x015D, 0x015D };
        const Rom r = rom(MessageFile::encode(texts, 0x2222, 4));
        MemoryRomFile reader(r.bytes);
        const Names read = diamond().read(reader, kAt, r.size).names.value();
        EXPECT_EQ(read[6], "M[0400]indyyyy");

        // Name 6 goes back in as it was read. Typed in as a new name it would be refused for its
        // length and for the "[", so it can pass only because it equals the stored one.
        Names names = read;
        names[0] = "Kaz";
        Bytes bytes = r.bytes;
        ASSERT_EQ(save(bytes, r.size, names).status, Saved::Written);
        std::string problem;
        // Decodes the raw codes instead of reading names, so the comparison shows that the code
        // outside the table is still the same number and not just the same text.
        const Bytes now = span(bytes, r.size);
        const auto message = MessageFile::decode(now.data(), now.size(), problem);
        ASSERT_TRUE(message) << problem;
        texts[0] = { 0x0135, 0x0145, 0x015E }; // "Kaz"
        EXPECT_EQ(message->texts(), texts);
    }

    TEST(TradeNamesTest, TheSameNamesWriteNothing)
    {
        // Without any spare room the same names still have to be accepted, since they need nothing
        // beyond what they already use.
        const Rom r = shippedRom(0);
        Bytes bytes = r.bytes;
        EXPECT_EQ(save(bytes, r.size, kShipped).status, Saved::Unchanged);
        EXPECT_EQ(bytes, r.bytes);
    }

    TEST(TradeNamesTest, DamagedFilesMakeTheNamesUnavailable)
    {
        const Bytes good = MessageFile::encode(codesOf(kShipped), 0x1234);
        Bytes nine = good;
        const auto texts = codesOf(kShipped);
        std::vector<MessageFile::Codes> seven(texts.begin(), texts.end() - 1);
        auto nineTexts = texts;
        nineTexts.push_back(texts[0]);
        Bytes countTooLarge = good;
        // The first byte is the low byte of the text count, so the header now announces 200 texts
        // while the file holds 8.
        countTooLarge[0] = 200;
        const std::pair<Rom, std::string> cases[] = {
            { rom(good, 2), "Text 8 of the message file ends at byte" }, // last text cut
            { rom(MessageFile::encode(seven, 0x1234, 40)), "holds 7 texts instead of 8" },
            { rom(MessageFile::encode(nineTexts, 0x1234)), "holds 9 texts instead of 8" },
            { rom(countTooLarge), "claims 200 texts" },
            { rom(Bytes(good.begin(), good.begin() + 3)), "too short for its header" },
        };
        for (const auto& [r, reason] : cases) {
            MemoryRomFile file(r.bytes);
            const auto reading = diamond().read(file, kAt, r.size);
            EXPECT_FALSE(reading.names) << reason;
            // The bytes could be read, so this is a problem with the contents and not a file
            // error; the two are reported in separate members.
            EXPECT_FALSE(reading.error);
            EXPECT_NE(reading.problem.find(reason), std::string::npos) << reading.problem;

            std::string refusal;
            // rewrite() decodes the old bytes itself, so it has to refuse the same damage with the
            // same words even when the names passed in are fine.
            EXPECT_FALSE(diamond().rewrite(span(r.bytes, r.size), kShipped, refusal));
            EXPECT_EQ(refusal, reading.problem);
        }
    }

    TEST(TradeNamesTest, SpansThatCannotHoldTheFileAreRefusedWithoutReadingMuch)
    {
        const Rom r = shippedRom(0);
        const std::int64_t whole = static_cast<std::int64_t>(r.bytes.size());
        // Pairs of offset and size: a negative offset, a negative size, one byte more than the
        // largest file, and a size of 2 to the power of 40. All must be turned down before the
        // file is touched, hence the zero reads.
        const std::pair<std::int64_t, std::int64_t> spans[] = {
            { -1, r.size },
            { kAt, -1 },
            { kAt, TradeNames::kLargestFile + 1 },
            { kAt, std::int64_t { 1 } << 40 },
        };
        for (const auto& [offset, size] : spans) {
            MemoryRomFile file(r.bytes);
            const auto reading = diamond().read(file, offset, size);
            EXPECT_FALSE(reading.names);
            EXPECT_FALSE(reading.problem.empty());
            EXPECT_EQ(file.reads(), 0);
        }
        // Past the ROM's end: the file layer's own error.
        MemoryRomFile file(r.bytes);
        // Offset and size are plausible by themselves, but only 10 bytes remain from here, so the
        // read itself fails and `error` is set.
        const auto reading = diamond().read(file, whole - 10, r.size);
        ASSERT_TRUE(reading.error);
        EXPECT_EQ(reading.error->number, FileError::InputPastEnd);
    }

} // namespace
} // namespace quendle
