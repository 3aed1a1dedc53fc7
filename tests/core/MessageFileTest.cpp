// ours
#include "MessageFile.h"
#include "TextCodec.h"

// std
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;
    using Codes = MessageFile::Codes;

    // Turns a literal into the codes MessageFile works on, without an end mark. value() throws if
    // the text cannot be encoded, so a bad literal ends the test instead of passing as an empty
    // text.
    Codes codes(const std::string& text)
    {
        std::string problem;
        return TextCodec::encode(text, problem).value();
    }

    // Eight texts make a table that ends at byte 4 + 8 * 8 = 68, where the first text starts. The
    // tests below count on that and on the lengths: "Kazza" takes 12 bytes with its end mark.
    std::vector<Codes> shippedNames()
    {
        std::vector<Codes> texts;
        for (const char* name :
            { "Kazza", "Charap", "Gaspar", "Foppa", "Hilary", "Norton", "Mindy", "Meister" })
            texts.push_back(codes(name));
        return texts;
    }

    // ASSERT macros need a void function, so EXPECT records the reason here and value() then
    // throws, which stops the test.
    MessageFile decoded(const Bytes& bytes)
    {
        std::string problem;
        auto file = MessageFile::decode(bytes.data(), bytes.size(), problem);
        EXPECT_TRUE(file.has_value()) << problem;
        return file.value();
    }

    // The entry of text `number` (1-based) as the file stores it.
    void putEntry(Bytes& bytes, std::size_t number, std::uint32_t offset, std::uint32_t length)
    {
        const std::uint16_t key = static_cast<std::uint16_t>(bytes[2] | bytes[3] << 8);
        // The mask is the low 16 bits of 765 * number * key, repeated in both halves. For key
        // 0x1234 and text 1 that is 0x6564, so offset 20 is stored as 0x65646564 ^ 0x14 =
        // 0x65646570, low byte first: 70 65 64 65.
        const std::uint32_t k = (765u * number * key) & 0xFFFF;
        const std::uint32_t mask = k | k << 16;
        for (int i = 0; i < 4; ++i) {
            // Entry n starts at byte 4 + 8 * (n - 1): four bytes of offset, then four of length,
            // the length counted in 16-bit units and not in bytes.
            bytes[4 + 8 * (number - 1) + i] = static_cast<std::uint8_t>((offset ^ mask) >> 8 * i);
            bytes[8 + 8 * (number - 1) + i] = static_cast<std::uint8_t>((length ^ mask) >> 8 * i);
        }
    }

    TEST(MessageFileTest, EncodesTheGamesLayoutAndKeys)
    {
        // Worked out by hand from the format for key 0x1234: "Ka" and " ".
        const Bytes expected { 0x02, 0x00, 0x34, 0x12, 0x70, 0x65, 0x64, 0x65, 0x67, 0x65, 0x64,
            0x65, 0xD2, 0xCA, 0xC8, 0xCA, 0xCA, 0xCA, 0xC8, 0xCA, 0xE6, 0x1A, 0x55, 0x64, 0xB2,
            0x51, 0x78, 0x36, 0x1C, 0x7F };
        // Header and table take 4 + 2 * 8 = 20 bytes. Text 1 has two codes and an end mark, so it
        // fills bytes 20 to 25 and text 2 starts at 26. The first unit, 0x1AE6, is 0x0135 under
        // the text key 0x1BD3; the third, 0x51B2, is the end mark 0xFFFF under 0xAE4D.
        const std::vector<Codes> texts { { 0x0135, 0x0145 }, { 0x01DE } };
        EXPECT_EQ(MessageFile::encode(texts, 0x1234), expected);
        const MessageFile file = decoded(expected);
        EXPECT_EQ(file.key(), 0x1234);
        EXPECT_EQ(file.texts(), texts);
        EXPECT_EQ(file.entries()[1].offset, 26u);
        // One code plus the end mark.
        EXPECT_EQ(file.entries()[1].length, 2u);
    }

    TEST(MessageFileTest, TheShippedNamesRoundTripUnderAnyKey)
    {
        // Key 0 makes every entry mask zero, so the table lies there unmasked; 0xFFFF is the
        // largest key.
        for (std::uint16_t key : { 0x0000, 0x1234, 0xBEEF, 0xFFFF }) {
            // The last argument is the number of spare bytes after the texts, which room() must
            // give back.
            const Bytes bytes = MessageFile::encode(shippedNames(), key, 6);
            const MessageFile file = decoded(bytes);
            EXPECT_EQ(file.key(), key);
            EXPECT_EQ(file.texts(), shippedNames());
            EXPECT_EQ(file.room(), 6u);
            EXPECT_EQ(file.bytes(), bytes);
        }
    }

    // One way to spoil a good file in place, with the part of the refusal that must name it.
    struct Damage {
        const char* name;
        std::function<void(Bytes&)> apply;
        const char* reason;
    };

    TEST(MessageFileTest, DamagedFilesAreRefusedWithTheirReason)
    {
        // Two texts at 20 (4 units) and 28 (3 units): ends at 34, 4 spare bytes.
        const Bytes good = MessageFile::encode({ codes("Abc"), codes("De") }, 0x1234, 4);
        ASSERT_EQ(good.size(), 38u);
        // putEntry masks its values with the file's key, so an entry is wrong only in the way
        // meant. A count of 5 needs a table of 4 + 40 = 44 bytes, more than the 38. Text 2 with 6
        // units ends at 28 + 12 = 40. In 32 bits, offset 0xFFFFFFFE plus 2 bytes would wrap to 0
        // and seem to fit. Text 2 at 24 begins before text 1 ends at 28. Byte 33 is the second
        // half of text 2's end mark, and with 4 units text 2 still fits but meets its end mark one
        // unit early.
        const Damage cases[] = {
            { "header cut", [](Bytes& b) { b.resize(3); }, "too short for its header" },
            { "count past the span", [](Bytes& b) { b[0] = 5; }, "claims 5 texts" },
            { "count of 0xFFFF", [](Bytes& b) { b[0] = b[1] = 0xFF; }, "claims 65535 texts" },
            { "length past the span", [](Bytes& b) { putEntry(b, 2, 28, 6); },
                "Text 2 of the message file ends at byte 40, past the end of its 38 bytes" },
            { "huge length", [](Bytes& b) { putEntry(b, 1, 20, 0xFFFFFFFF); }, "past the end" },
            { "huge offset", [](Bytes& b) { putEntry(b, 1, 0xFFFFFFFE, 1); }, "past the end" },
            { "offset into the table", [](Bytes& b) { putEntry(b, 1, 16, 4); },
                "Text 1 of the message file starts at byte 16, inside the entry table" },
            { "offset into the header", [](Bytes& b) { putEntry(b, 2, 0, 1); }, "inside" },
            { "no length", [](Bytes& b) { putEntry(b, 1, 20, 0); },
                "Text 1 of the message "
                "file has no length" },
            { "overlap", [](Bytes& b) { putEntry(b, 2, 24, 3); },
                "Texts 1 and 2 of the message "
                "file overlap" },
            { "same text twice", [](Bytes& b) { putEntry(b, 2, 20, 4); }, "overlap" },
            { "end mark missing", [](Bytes& b) { b[33] ^= 0x01; },
                "Text 2 of the message file lacks its end mark" },
            { "length one short", [](Bytes& b) { putEntry(b, 1, 20, 3); }, "lacks its end mark" },
            { "length one long", [](Bytes& b) { putEntry(b, 2, 28, 4); },
                "ends before its length" },
            { "wrong key", [](Bytes& b) { b[2] ^= 0x01; }, "Text 1" },
        };
        for (const Damage& damage : cases) {
            Bytes bytes = good;
            damage.apply(bytes);
            std::string problem;
            EXPECT_FALSE(MessageFile::decode(bytes.data(), bytes.size(), problem)) << damage.name;
            // Matching the reason shows that the intended check refused the file and not another
            // one that happened to come first.
            EXPECT_NE(problem.find(damage.reason), std::string::npos)
                << damage.name << ": " << problem;
        }
    }

    TEST(MessageFileTest, TextsStoredInAnotherOrderAreLaidBackInEntryOrder)
    {
        // Text 2 stored before text 1: each keeps the key of its own number.
        const Bytes plain = MessageFile::encode({ codes("Ab"), codes("Cd") }, 0x4321, 4);
        Bytes bytes = plain;
        // The masked bytes can be moved as they are, because a text's key depends on its number
        // and not on its place. Both copies read from plain; reading from bytes would pick up what
        // the first copy had overwritten.
        std::copy(plain.begin() + 26, plain.begin() + 32, bytes.begin() + 20);
        std::copy(plain.begin() + 20, plain.begin() + 26, bytes.begin() + 26);
        // The entries follow their texts: three units each, text 1 now at 26 and text 2 at 20.
        putEntry(bytes, 1, 26, 3);
        putEntry(bytes, 2, 20, 3);
        const MessageFile file = decoded(bytes);
        EXPECT_EQ(file.texts(), (std::vector<Codes> { codes("Ab"), codes("Cd") }));

        // Text 2 grows: both are laid anew in entry order, as the games ship them.
        std::size_t overflow = 0;
        const auto relaid = file.relaid({ codes("Ab"), codes("Cdef") }, overflow);
        ASSERT_TRUE(relaid);
        const MessageFile now = decoded(*relaid);
        EXPECT_EQ(now.texts(), (std::vector<Codes> { codes("Ab"), codes("Cdef") }));
        EXPECT_EQ(now.entries()[0].offset, 20u);
        EXPECT_EQ(now.entries()[1].offset, 26u);
        // The file has 36 bytes. The texts now take 6 + 10 from byte 20, which uses up the 4 spare
        // bytes exactly.
        EXPECT_EQ(now.room(), 0u);
    }

    // Worked out by hand from the format (entry masks 765 * n * key, text keys
    // 596947 * n stepping by 18749), not by this program's encoder: "K" and
    // "az" back to back after the table, the two bytes of room zero at the end.
    TEST(MessageFileTest, ShorterNamesAreLaidOutAsTheHandWorkedBytes)
    {
        // 20 bytes of header and table, 8 for "Kaz", 4 for "a" and 2 spare make 34. The new texts
        // take 4 and 6 bytes and end at 30, so bytes 30 to 33 are zero and the size stays the
        // same.
        const Bytes old = MessageFile::encode({ codes("Kaz"), codes("a") }, 0x1234, 2);
        ASSERT_EQ(old.size(), 34u);
        std::size_t overflow = 0;
        const auto relaid = decoded(old).relaid({ codes("K"), codes("az") }, overflow);
        ASSERT_TRUE(relaid);
        const Bytes expected { 0x02, 0x00, 0x34, 0x12, 0x70, 0x65, 0x64, 0x65, 0x66, 0x65, 0x64,
            0x65, 0xD0, 0xCA, 0xC8, 0xCA, 0xCB, 0xCA, 0xC8, 0xCA, 0xE6, 0x1A, 0xEF, 0x9A, 0xE3,
            0x36, 0xBD, 0x81, 0xDF, 0x35, 0x00, 0x00, 0x00, 0x00 };
        EXPECT_EQ(*relaid, expected);
    }

    TEST(MessageFileTest, ALongerTextPushesOnlyTheTextsAfterIt)
    {
        // Eight spare bytes: the three added letters take six of them, which leaves the room of 2
        // checked below.
        const Bytes old = MessageFile::encode(shippedNames(), 0x1234, 8);
        const MessageFile file = decoded(old);
        std::vector<Codes> texts = shippedNames();
        texts[2] = codes("Gasparino"); // three more
        std::size_t overflow = 0;
        const auto bytes = file.relaid(texts, overflow);
        ASSERT_TRUE(bytes);
        ASSERT_EQ(bytes->size(), old.size());
        const MessageFile now = decoded(*bytes);
        EXPECT_EQ(now.texts(), texts);
        EXPECT_EQ(now.room(), 2u);
        // Texts 1 and 2 did not move, so their bytes are the old ones.
        const std::size_t third = file.entries()[2].offset;
        EXPECT_TRUE(std::equal(old.begin() + 68, old.begin() + third, bytes->begin() + 68));
        // The third text grows but starts where it did; only those after it move, by three units
        // of 2 bytes.
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(now.entries()[i].offset, file.entries()[i].offset + (i > 2 ? 6 : 0)) << i;
    }

    TEST(MessageFileTest, AShorterTextMovesTheOnesAfterItAndLeavesZerosAtTheEnd)
    {
        const Bytes old = MessageFile::encode(shippedNames(), 0x1234);
        const MessageFile file = decoded(old);
        std::vector<Codes> texts = shippedNames();
        texts[0] = codes("K");
        std::size_t overflow = 0;
        const auto bytes = file.relaid(texts, overflow);
        ASSERT_TRUE(bytes);
        ASSERT_EQ(bytes->size(), old.size());
        const MessageFile now = decoded(*bytes);
        EXPECT_EQ(now.texts(), texts);
        // "K" and its end mark take 4 bytes of the 12 "Kazza" had: every later
        // text starts 8 bytes earlier, and the 8 freed bytes are zeros at the end.
        for (std::size_t i = 1; i < 8; ++i)
            EXPECT_EQ(now.entries()[i].offset, file.entries()[i].offset - 8) << i;
        EXPECT_EQ(Bytes(bytes->end() - 8, bytes->end()), Bytes(8, 0));
        EXPECT_EQ(now.room(), 8u);
    }

    TEST(MessageFileTest, TheLastByteOfRoomIsUsedAndOneMoreUnitIsRefused)
    {
        // Odd amounts are here because a text grows by 2 bytes at a time: with 5 spare bytes two
        // units fit and one byte stays unused.
        for (std::size_t spare : { 0, 1, 4, 5 }) {
            const MessageFile file = decoded(MessageFile::encode(shippedNames(), 0x0777, spare));
            std::vector<Codes> texts = shippedNames();
            texts[7].resize(texts[7].size() + spare / 2, 0x012B);
            // Starts at a wrong value, so the check for 0 shows that relaid sets it on success
            // too.
            std::size_t overflow = 99;
            const auto fits = file.relaid(texts, overflow);
            ASSERT_TRUE(fits) << spare;
            EXPECT_EQ(overflow, 0u);
            EXPECT_EQ(decoded(*fits).texts(), texts);
            texts[0].push_back(0x012B);
            EXPECT_FALSE(file.relaid(texts, overflow)) << spare;
            // One more unit needs 2 bytes and the file has spare % 2 left, so it is 1 byte short
            // for odd amounts and 2 for even ones.
            EXPECT_EQ(overflow, 2 - spare % 2) << spare;
        }
    }

    TEST(MessageFileTest, GapsAreGivenUpWhenTheRoomIsNeeded)
    {
        // A short first text leaves a gap of 8 bytes before the second.
        const MessageFile file = decoded(MessageFile::encode(shippedNames(), 0x1234));
        std::vector<Codes> texts = shippedNames();
        texts[0] = codes("K");
        std::size_t overflow = 0;
        // "K" needs 8 bytes less than "Kazza". This file therefore has the same size as the first
        // one, with 8 bytes free.
        const MessageFile gappy = decoded(file.relaid(texts, overflow).value());
        EXPECT_EQ(gappy.room(), 8u);
        // Trade 2's nickname grows by four: only packing makes the room.
        texts[1] = codes("Charapaaaa");
        const auto packed = gappy.relaid(texts, overflow);
        ASSERT_TRUE(packed);
        const MessageFile now = decoded(*packed);
        EXPECT_EQ(now.texts(), texts);
        EXPECT_EQ(now.room(), 0u);
        // "K" and its end mark take 4 bytes, so the second text follows with nothing between them.
        EXPECT_EQ(now.entries()[1].offset, now.entries()[0].offset + 4);
        texts[1].push_back(0x012B);
        EXPECT_FALSE(gappy.relaid(texts, overflow));
        // The refused text needs one unit more than the file can hold, and the shortfall is given
        // in bytes.
        EXPECT_EQ(overflow, 2u);
    }

} // namespace
} // namespace quendle
