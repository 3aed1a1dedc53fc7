// ours
#include "TradeRecord.h"
#include "GameList.h"
#include "RomFixture.h"
#include "TradeTable.h"

// std
#include <array>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace quendle {
namespace {

    using F = RecordField;

    // The record as the game holds it: twenty little-endian 32-bit numbers.
    TradeRecord recordOf(const std::array<std::uint32_t, 20>& numbers)
    {
        TradeRecord::Bytes bytes {};
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            // Shifting by 8 * b puts the lowest byte first. Number 8 of trade 1, 25643 = 0x642B,
            // becomes 0x2B at byte 32 and 0x64 at byte 33, with zeros in the two bytes after them.
            for (std::size_t b = 0; b < 4; ++b)
                bytes[4 * i + b] = static_cast<std::uint8_t>(numbers[i] >> (8 * b));
        }
        return TradeRecord(bytes);
    }

    // Trade 1's known values; its contest condition is not known here and
    // stands as 1 to 5 so that every number is told apart.
    const std::array<std::uint32_t, 20> kTrade1 { 63, 15, 15, 15, 20, 25, 25, 28,
        25643 | (0u << 16), 1, 2, 3, 4, 5, 142, 155, 1, 0, 1, 66 };

    // Walks the field table once and holds it to its rules: widths of 2 or 4, aligned offsets, no
    // gap, no overlap, unique names. A field added to the table must slot into offset order or
    // this fails.
    TEST(TradeRecordTest, FieldsCoverEveryByteExactlyOnceInOffsetOrder)
    {
        std::array<int, TradeRecord::kSize> cover {};
        std::size_t next = 0;
        std::set<std::string_view> names;
        for (const auto& f : TradeRecord::fields()) {
            EXPECT_TRUE(f.width == 2 || f.width == 4) << f.name;
            EXPECT_EQ(f.offset % f.width, 0u) << f.name;
            // Each field has to start where the last one ended, which rules out gaps and overlaps
            // and fixes the order at once.
            EXPECT_EQ(f.offset, next) << f.name;
            next = f.offset + f.width;
            // The second bound keeps a field that runs past the record from counting outside the
            // array.
            for (std::size_t i = f.offset; i < f.offset + f.width && i < cover.size(); ++i)
                ++cover[i];
            EXPECT_TRUE(names.insert(f.name).second) << "twice: " << f.name;
            EXPECT_EQ(TradeRecord::fieldNamed(f.name), f.field);
            // Compares addresses, not contents: info() must hand out the very entry that fields()
            // lists and not a copy of it.
            EXPECT_EQ(&TradeRecord::info(f.field), &f);
            EXPECT_FALSE(f.label.empty());
        }
        for (std::size_t i = 0; i < cover.size(); ++i)
            EXPECT_EQ(cover[i], 1) << "byte " << i;
        // Names match exactly; a trailing space or a capital letter is enough to miss.
        EXPECT_EQ(TradeRecord::fieldNamed("iv_attack "), std::nullopt);
        EXPECT_EQ(TradeRecord::fieldNamed("Personality"), std::nullopt);
    }

    TEST(TradeRecordTest, FieldsSitWhereTheGameKeepsThem)
    {
        struct Place {
            const char* name;
            std::size_t offset;
            std::size_t width;
            bool editable;
        };
        // Places are looked up by name, so their order is free; the high halves simply stand last.
        // The entries marked false are the three high halves and the two unused numbers.
        const Place places[] = { { "offered_species", 0x00, 2, true }, { "iv_hp", 0x04, 4, true },
            { "iv_attack", 0x08, 4, true }, { "iv_defense", 0x0C, 4, true },
            { "iv_speed", 0x10, 4, true }, { "iv_spatk", 0x14, 4, true },
            { "iv_spdef", 0x18, 4, true }, { "unused_1c", 0x1C, 4, false }, { "id", 0x20, 2, true },
            { "secret_id", 0x22, 2, true }, { "cool", 0x24, 4, true }, { "beauty", 0x28, 4, true },
            { "cute", 0x2C, 4, true }, { "smart", 0x30, 4, true }, { "tough", 0x34, 4, true },
            { "personality", 0x38, 4, true }, { "held_item", 0x3C, 2, true },
            { "trainer_gender", 0x40, 4, true }, { "unused_44", 0x44, 4, false },
            { "language", 0x48, 4, true }, { "requested_species", 0x4C, 2, true },
            { "offered_species_high", 0x02, 2, false }, { "held_item_high", 0x3E, 2, false },
            { "requested_species_high", 0x4E, 2, false } };
        for (const auto& p : places) {
            const auto field = TradeRecord::fieldNamed(p.name);
            ASSERT_TRUE(field.has_value()) << p.name;
            const auto& f = TradeRecord::info(*field);
            EXPECT_EQ(f.offset, p.offset) << p.name;
            EXPECT_EQ(f.width, p.width) << p.name;
            EXPECT_EQ(f.editable(), p.editable) << p.name;
        }
        // Every place was found by its name, so equal counts mean that no field of the table is
        // left out of this list.
        EXPECT_EQ(std::size(places), TradeRecord::fields().size());
    }

    // These four fields are described twice, in TradeTable and in TradeRecord. Should the two
    // drift apart, the same field would be read from one place and written to another.
    TEST(TradeRecordTest, MainWindowFieldsAgreeWithTheTradeTable)
    {
        const std::pair<TradeField, F> same[] = { { TradeField::OfferedSpecies, F::OfferedSpecies },
            { TradeField::IdNo, F::Id }, { TradeField::HeldItem, F::HeldItem },
            { TradeField::RequestedSpecies, F::RequestedSpecies } };
        for (const auto& [tradeField, recordField] : same) {
            const auto& f = TradeRecord::info(recordField);
            EXPECT_EQ(
                static_cast<std::int64_t>(f.offset), TradeTable::fieldOffsetInRecord(tradeField))
                << f.name;
            // TradeTable has a single width for all its fields, which works because these four are
            // each 2 bytes wide.
            EXPECT_EQ(static_cast<int>(f.width), TradeTable::kFieldWidth) << f.name;
        }
        EXPECT_EQ(static_cast<std::int64_t>(TradeRecord::kSize), TradeTable::kRecordSize);
    }

    TEST(TradeRecordTest, ReadsTheGamesNumbersLittleEndian)
    {
        const TradeRecord r = recordOf(kTrade1);
        const std::pair<F, std::uint32_t> expected[]
            = { { F::OfferedSpecies, 63 }, { F::OfferedSpeciesHigh, 0 }, { F::IvHp, 15 },
                  { F::IvAttack, 15 }, { F::IvDefense, 15 }, { F::IvSpeed, 20 }, { F::IvSpAtk, 25 },
                  { F::IvSpDef, 25 }, { F::Unused1C, 28 }, { F::Id, 25643 }, { F::SecretId, 0 },
                  { F::Cool, 1 }, { F::Beauty, 2 }, { F::Cute, 3 }, { F::Smart, 4 },
                  { F::Tough, 5 }, { F::Personality, 142 }, { F::HeldItem, 155 },
                  { F::HeldItemHigh, 0 }, { F::TrainerGender, 1 }, { F::Unused44, 0 },
                  { F::Language, 1 }, { F::RequestedSpecies, 66 }, { F::RequestedSpeciesHigh, 0 } };
        // The ID and the secret ID come from one number of the array, 25643 in its low half and 0
        // in its high half, as do each species or item and its high half.
        for (const auto& [field, value] : expected)
            EXPECT_EQ(r.value(field), value) << TradeRecord::info(field).name;

        // Halves and all four bytes of a wide number, each byte distinct.
        auto numbers = kTrade1;
        numbers[8] = 0xBEEF1234; // secret ID 0xBEEF, ID 0x1234
        numbers[14] = 0x89ABCDEF;
        // The low half is 1 and the high half 7, so a species read as 4 bytes would give
        // 0x00070001 instead of 1.
        numbers[0] = 0x00070001;
        const TradeRecord wide = recordOf(numbers);
        EXPECT_EQ(wide.value(F::Id), 0x1234u);
        EXPECT_EQ(wide.value(F::SecretId), 0xBEEFu);
        EXPECT_EQ(wide.value(F::Personality), 0x89ABCDEFu);
        EXPECT_EQ(wide.value(F::OfferedSpecies), 1u);
        EXPECT_EQ(wide.value(F::OfferedSpeciesHigh), 7u);
    }

    TEST(TradeRecordTest, ParseKeepsTheBytesAndTakesOnlyOneRecord)
    {
        // One byte more than a record, so that the call with 81 below still names memory that
        // exists.
        std::vector<std::uint8_t> data(81);
        // The factor 37 is odd, so no value repeats within 256 steps and a shifted or swapped byte
        // cannot go unnoticed.
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<std::uint8_t>(i * 37 + 11);
        const auto parsed = TradeRecord::parse(data.data(), 80);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_TRUE(std::equal(parsed->bytes().begin(), parsed->bytes().end(), data.begin()));
        EXPECT_EQ(TradeRecord(parsed->bytes()), *parsed);

        // The size must be exact: a byte too few or too many is refused rather than padded or cut,
        // and so is a null pointer with the right size.
        EXPECT_EQ(TradeRecord::parse(data.data(), 79), std::nullopt);
        EXPECT_EQ(TradeRecord::parse(data.data(), 81), std::nullopt);
        EXPECT_EQ(TradeRecord::parse(nullptr, 80), std::nullopt);
    }

    // Writes every field in turn, the ones that are not editable included. setValue asks only
    // whether the value fits the width; the ranges are the business of check(). The HP value, for
    // one, takes 0xA55A3CC3 here although check() stops at 31.
    TEST(TradeRecordTest, SetValueTouchesOnlyThatFieldsBytes)
    {
        const TradeRecord original = recordOf(kTrade1);
        for (const auto& f : TradeRecord::fields()) {
            TradeRecord r = original;
            // The bytes of each pattern differ, so a wrong byte order shows in the last check: the
            // first byte must be 0x5A for a 2-byte field and 0xC3 for a 4-byte one.
            const std::uint32_t value = f.width == 2 ? 0xA55Au : 0xA55A3CC3u;
            ASSERT_TRUE(r.setValue(f.field, value)) << f.name;
            EXPECT_EQ(r.value(f.field), value) << f.name;
            // Compares every byte outside the field with the original, which catches a 2-byte
            // field written as 4.
            for (std::size_t i = 0; i < TradeRecord::kSize; ++i) {
                if (i < f.offset || i >= f.offset + f.width) {
                    EXPECT_EQ(r.bytes()[i], original.bytes()[i]) << f.name << " byte " << i;
                }
            }
            EXPECT_EQ(r.bytes()[f.offset], value & 0xFF) << f.name; // low byte first
        }
    }

    TEST(TradeRecordTest, SetValueRefusesWhatDoesNotFitTheWidth)
    {
        TradeRecord r = recordOf(kTrade1);
        const TradeRecord before = r;
        // 0x10000 is the first value past 16 bits. Cut to the width it would be stored as 0, so it
        // has to be refused instead.
        EXPECT_FALSE(r.setValue(F::Id, 0x10000));
        EXPECT_FALSE(r.setValue(F::RequestedSpecies, 0xFFFFFFFF));
        // A refused value leaves the whole record as it was, not just the field.
        EXPECT_EQ(r, before);
        EXPECT_TRUE(r.setValue(F::Id, 0xFFFF));
        // The secret ID lies in the two bytes right after the ID, so it would show a write that
        // ran over.
        EXPECT_EQ(r.value(F::SecretId), 0u);
    }

    // The value is a long long, as check() has to judge numbers that no 32-bit field can hold,
    // such as -1 and 4294967296.
    struct CheckCase {
        F field;
        long long value;
        const char* message; // nullptr: accepted
    };

    // Looked up by GoogleTest in this namespace; a failing case then reads as the field's name and
    // value.
    void PrintTo(const CheckCase& c, std::ostream* os)
    {
        *os << TradeRecord::info(c.field).name << "=" << c.value;
    }

    class RecordCheckTest : public ::testing::TestWithParam<CheckCase> { };

    TEST_P(RecordCheckTest, RefusesOutOfRangeNamingTheField)
    {
        const auto& c = GetParam();
        const auto message = TradeRecord::check(c.field, c.value);
        // The two outcomes are compared apart because a std::string must not be built from a null
        // pointer.
        if (c.message)
            EXPECT_EQ(message, std::string(c.message));
        else
            EXPECT_EQ(message, std::nullopt);
    }

    // The messages are compared whole, so a change of wording in TradeRecord::check() needs the
    // same change here.
    const char* const kHp = "HP individual value must be between 0 and 31.";
    const char* const kSpDef = "Sp. Def individual value must be between 0 and 31.";
    const char* const kTough = "Tough condition must be between 0 and 255.";
    const char* const kSecret = "Secret ID must be between 0 and 65535.";
    const char* const kId = "ID No. must be between 0 and 65535.";
    const char* const kPersonality = "Personality value must be between 0 and 4294967295.";
    const char* const kGender = "Trainer gender must be 0 (male) or 1 (female).";
    const char* const kLanguage = "Language must be one of 1 Japanese, 2 English, 3 French, 4 "
                                  "Italian, 5 German, 7 Spanish, 8 Korean.";
    const char* const kRequested = "Requested species must be between 0 and 493.";
    const char* const kOffered = "Offered species must be between 0 and 493.";
    // 464 is the limit when no format is given; the formats further down bring their own last
    // item.
    const char* const kItem = "Held item must be between 0 and 464.";
    const char* const kUnread1C = "The unread field at 0x1C is not written by this editor.";
    const char* const kUnread44 = "The unread field at 0x44 is not written by this editor.";
    const char* const kHigh = "The high half of the offered species is not written by this editor.";

    // Ranges are tried at their last good value and one past it. Language has a gap at 6, between
    // 5 and 7. 4294967297 is 2^32 + 1 and would pass as language 1 if it were cut to 32 bits
    // before the check. The unused fields are refused whatever the value, even 28 at 0x1C, which
    // is what trade 1 holds there.
    INSTANTIATE_TEST_SUITE_P(Ranges, RecordCheckTest,
        ::testing::Values(CheckCase { F::IvHp, 0, nullptr }, CheckCase { F::IvHp, 31, nullptr },
            CheckCase { F::IvHp, 32, kHp }, CheckCase { F::IvHp, -1, kHp },
            CheckCase { F::IvSpDef, 32, kSpDef }, CheckCase { F::Tough, 255, nullptr },
            CheckCase { F::Tough, 256, kTough }, CheckCase { F::SecretId, 65535, nullptr },
            CheckCase { F::SecretId, 65536, kSecret }, CheckCase { F::Id, 65536, kId },
            CheckCase { F::Id, -1, kId }, CheckCase { F::Personality, 0, nullptr },
            CheckCase { F::Personality, 4294967295LL, nullptr },
            CheckCase { F::Personality, 4294967296LL, kPersonality },
            CheckCase { F::Personality, -1, kPersonality },
            CheckCase { F::TrainerGender, 0, nullptr }, CheckCase { F::TrainerGender, 1, nullptr },
            CheckCase { F::TrainerGender, 2, kGender }, CheckCase { F::TrainerGender, -1, kGender },
            CheckCase { F::Language, 0, kLanguage }, CheckCase { F::Language, 1, nullptr },
            CheckCase { F::Language, 5, nullptr }, CheckCase { F::Language, 6, kLanguage },
            CheckCase { F::Language, 7, nullptr }, CheckCase { F::Language, 8, nullptr },
            CheckCase { F::Language, 9, kLanguage },
            CheckCase { F::Language, 4294967297LL, kLanguage },
            CheckCase { F::RequestedSpecies, 493, nullptr },
            CheckCase { F::RequestedSpecies, 494, kRequested },
            CheckCase { F::OfferedSpecies, 0, nullptr },
            CheckCase { F::OfferedSpecies, 494, kOffered }, CheckCase { F::HeldItem, 464, nullptr },
            CheckCase { F::HeldItem, 465, kItem }, CheckCase { F::Unused1C, 28, kUnread1C },
            CheckCase { F::Unused44, 0, kUnread44 },
            CheckCase { F::OfferedSpeciesHigh, 0, kHigh }));

    // List rows count from 0, so a list has one row more than the highest number: 493 + 1 = 494
    // species and 464 + 1 = 465 items. A list that grows without its limit, or the other way
    // round, fails here.
    TEST(TradeRecordTest, ListFieldsEndWithTheirLists)
    {
        EXPECT_EQ(TradeRecord::info(F::OfferedSpecies).maximum + 1,
            static_cast<std::uint32_t>(GameList::species().rowCount()));
        EXPECT_EQ(TradeRecord::info(F::RequestedSpecies).maximum + 1,
            static_cast<std::uint32_t>(GameList::species().rowCount()));
        EXPECT_EQ(TradeRecord::info(F::HeldItem).maximum + 1,
            static_cast<std::uint32_t>(GameList::items().rowCount()));
    }

    // The fields to write and the byte range they should give; end is one past the last byte.
    struct SpanCase {
        std::set<F> changed;
        std::size_t begin;
        std::size_t end;
    };

    void PrintTo(const SpanCase& c, std::ostream* os)
    {
        for (F f : c.changed)
            *os << TradeRecord::info(f).name << " ";
    }

    class ChangedSpanTest : public ::testing::TestWithParam<SpanCase> { };

    // A span runs from the first changed field to the end of the last one. What lies between them
    // must come from the record as read, even where the new record differs, so that saving one
    // field never carries another along.
    TEST_P(ChangedSpanTest, CoversTheChangedFieldsWithTheRestAsRead)
    {
        const auto& c = GetParam();
        const TradeRecord before = recordOf(kTrade1);
        // Every byte differs, so a byte from the wrong side shows.
        TradeRecord::Bytes flipped = before.bytes();
        // The complement of a byte is never the byte itself, so before and after differ in all 80
        // places and the source of each span byte can be told.
        for (auto& b : flipped)
            b = static_cast<std::uint8_t>(~b);
        const TradeRecord after(flipped);

        const auto span = TradeRecord::changedSpan(before, after, c.changed);
        ASSERT_TRUE(span.has_value());
        EXPECT_EQ(span->begin, c.begin);
        EXPECT_EQ(span->end(), c.end);
        for (std::size_t i = span->begin; i < span->end(); ++i) {
            // Works out from the field table alone whether this byte belongs to a field in the
            // set. For the Sp. Def value with the ID, bytes 0x18 to 0x1B and 0x20 to 0x21 come
            // from after, and the unused 0x1C to 0x1F from before.
            bool inChanged = false;
            for (F f : c.changed) {
                const auto& info = TradeRecord::info(f);
                inChanged = inChanged || (i >= info.offset && i < info.offset + info.width);
            }
            const auto& side = inChanged ? after : before;
            EXPECT_EQ(span->bytes[i - span->begin], side.bytes()[i]) << "byte " << i;
        }
    }

    // The requested species ends at 0x4E and not at 0x50, as the high half is a field of its own
    // and not written. The ID and the secret ID touch, so together they make 0x20 to 0x24 without
    // a byte in between.
    INSTANTIATE_TEST_SUITE_P(Sets, ChangedSpanTest,
        ::testing::Values(SpanCase { { F::IvHp }, 0x04, 0x08 },
            SpanCase { { F::OfferedSpecies }, 0x00, 0x02 }, SpanCase { { F::Id }, 0x20, 0x22 },
            SpanCase { { F::SecretId }, 0x22, 0x24 },
            SpanCase { { F::Id, F::SecretId }, 0x20, 0x24 },
            SpanCase { { F::IvSpDef, F::Id }, 0x18, 0x22 },
            SpanCase { { F::Personality, F::Language }, 0x38, 0x4C },
            SpanCase { { F::RequestedSpecies }, 0x4C, 0x4E },
            SpanCase { { F::OfferedSpecies, F::RequestedSpecies }, 0x00, 0x4E },
            SpanCase { { F::OfferedSpecies, F::IvHp, F::Cool, F::HeldItem, F::TrainerGender,
                           F::RequestedSpecies },
                0x00, 0x4E }));

    // What counts is the set, not the bytes: the records differ at 0x1C, but an empty set still
    // gives no span.
    TEST(TradeRecordTest, NoSpanForNothingOrForAFieldNeverWritten)
    {
        const TradeRecord before = recordOf(kTrade1);
        TradeRecord after = before;
        after.setValue(F::Unused1C, 99);
        EXPECT_EQ(TradeRecord::changedSpan(before, after, {}), std::nullopt);
        for (const auto& f : TradeRecord::fields()) {
            if (!f.editable()) {
                // One field that is not editable refuses the whole set; the valid HP value beside
                // it is not written on its own.
                EXPECT_EQ(
                    TradeRecord::changedSpan(before, after, { F::IvHp, f.field }), std::nullopt)
                    << f.name;
            }
        }
    }

    // A format is the record's size in bytes and the highest held item number. Diamond and Pearl
    // share theirs with the calls that name no format.
    const TradeRecord::Format kDiamondPearl { 80, 464 };
    const TradeRecord::Format kPlatinum { 80, 467 };
    const TradeRecord::Format kHeartGoldSoulSilver { 84, 536 };

    // The same walk as for the plain table, once per format, with the counters sized to the
    // format: 84 bytes must be covered for the larger record and 80 for the others.
    TEST(TradeRecordTest, EachFormatsFieldsCoverItsBytesExactlyOnce)
    {
        for (const auto& format : { kDiamondPearl, kPlatinum, kHeartGoldSoulSilver }) {
            std::vector<int> cover(format.size);
            std::size_t next = 0;
            for (const auto& f : TradeRecord::fields(format)) {
                EXPECT_EQ(f.offset, next) << f.name;
                next = f.offset + f.width;
                for (std::size_t i = f.offset; i < next && i < cover.size(); ++i)
                    ++cover[i];
                EXPECT_TRUE(TradeRecord::has(f.field, format));
                // The name is looked up within the format, as the same field can have another name
                // in the other size.
                EXPECT_EQ(TradeRecord::fieldNamed(f.name, format), f.field) << f.name;
            }
            for (std::size_t i = 0; i < cover.size(); ++i)
                EXPECT_EQ(cover[i], 1) << format.size << " byte " << i;
        }
        EXPECT_EQ(TradeRecord::fields(kDiamondPearl).size(), TradeRecord::kFieldCount);
        EXPECT_EQ(TradeRecord::fields(kHeartGoldSoulSilver).size(), TradeRecord::kLargeFieldCount);
        // Without a format, the fields are the 80-byte ones, names and all.
        const auto dp = TradeRecord::fields(kDiamondPearl);
        // Goes entry by entry, so the table without a format must agree in order as well as in
        // names, values and limits.
        for (std::size_t i = 0; i < dp.size(); ++i) {
            EXPECT_EQ(dp[i].name, TradeRecord::fields()[i].name);
            EXPECT_EQ(dp[i].values, TradeRecord::fields()[i].values);
            EXPECT_EQ(dp[i].maximum, TradeRecord::fields()[i].maximum);
        }
    }

    // HeartGold and SoulSilver read 0x1C and 0x44 for what they are and add
    // 0x50; each is set only when asked. In the 80-byte records 0x1C and 0x44
    // stay unread and never written.
    TEST(TradeRecordTest, TheLargerRecordsFieldsAreNamedForWhatTheyAre)
    {
        // The enumerators keep their 80-byte names, so F::Unused44 is the field called sheen in
        // the larger record. Code that works on these records must ask by format and not judge by
        // the enumerator.
        const struct {
            RecordField field;
            const char* dpName; // null: not in an 80-byte record
            const char* hgssName;
            std::uint32_t hgssMaximum;
        } cases[] = { { F::Unused1C, "unused_1c", "ability_ignored", 0xFFFFFFFF },
            { F::Unused44, "unused_44", "sheen", 255 },
            { F::Unused50, nullptr, "unused_50", 0xFFFFFFFF } };
        for (const auto& c : cases) {
            const auto large = TradeRecord::info(c.field, kHeartGoldSoulSilver);
            EXPECT_EQ(large.name, c.hgssName);
            // Each format knows the field by its own name only.
            EXPECT_EQ(TradeRecord::fieldNamed(c.hgssName, kHeartGoldSoulSilver), c.field);
            EXPECT_EQ(TradeRecord::fieldNamed(c.hgssName, kPlatinum), std::nullopt);
            // Without an 80-byte name there is nothing to look up, and a null pointer must not be
            // passed as a name.
            if (c.dpName) {
                EXPECT_EQ(TradeRecord::fieldNamed(c.dpName, kHeartGoldSoulSilver), std::nullopt);
            }
            EXPECT_TRUE(large.editable()) << c.hgssName;
            EXPECT_EQ(large.maximum, c.hgssMaximum) << c.hgssName;
            EXPECT_EQ(
                TradeRecord::check(c.field, c.hgssMaximum, kHeartGoldSoulSilver), std::nullopt);
            // Only sheen has a limit below the full 32 bits, so the step past it, 255 + 1 = 256,
            // is tried there alone.
            if (c.hgssMaximum < 0xFFFFFFFF) {
                EXPECT_NE(TradeRecord::check(c.field, c.hgssMaximum + 1LL, kHeartGoldSoulSilver),
                    std::nullopt);
            }
            if (c.dpName) {
                EXPECT_EQ(TradeRecord::info(c.field, kDiamondPearl).name, c.dpName);
                EXPECT_FALSE(TradeRecord::info(c.field, kDiamondPearl).editable());
            } else {
                EXPECT_FALSE(TradeRecord::has(c.field, kPlatinum));
                // A field the format does not have is refused for any value, 0 included.
                EXPECT_NE(TradeRecord::check(c.field, 0, kPlatinum), std::nullopt);
            }
        }
        const TradeRecord::Bytes zero {};
        // The size has to be given here; a record built from the bytes alone is an 80-byte one and
        // has no 0x50.
        const TradeRecord before(zero, TradeRecord::kLargeSize);
        TradeRecord after = before;
        ASSERT_TRUE(after.setValue(F::Unused50, 0xA1B2C3D4));
        const auto span
            = TradeRecord::changedSpan(before, after, { F::Unused50 }, kHeartGoldSoulSilver);
        ASSERT_TRUE(span.has_value());
        EXPECT_EQ(span->begin, 0x50u);
        // The span holds the bytes as they go into the file, so 0xA1B2C3D4 stands there lowest
        // byte first.
        EXPECT_EQ(span->bytes, (std::vector<std::uint8_t> { 0xD4, 0xC3, 0xB2, 0xA1 }));
        // An 80-byte record has no 0x50, and a format's span takes only its own size.
        TradeRecord small;
        // A missing field refuses the write and reads as 0, so a caller that needs to tell it from
        // a stored 0 has to ask TradeRecord::has().
        EXPECT_FALSE(small.setValue(F::Unused50, 1));
        EXPECT_EQ(small.value(F::Unused50), 0u);
        // Record and format must agree in size. The HP value exists in both sizes, and still an
        // 80-byte record gives no span under the 84-byte format.
        EXPECT_EQ(TradeRecord::changedSpan(small, small, { F::IvHp }, kHeartGoldSoulSilver),
            std::nullopt);
        // The other way round: without a format 80 bytes are expected, so the larger records are
        // refused.
        EXPECT_EQ(TradeRecord::changedSpan(before, after, { F::Unused50 }), std::nullopt);
    }

    TEST(TradeRecordTest, HeldItemsEndWithTheGamesOwnList)
    {
        const struct {
            TradeRecord::Format format;
            long long last;
        } cases[] = { { kDiamondPearl, 464 }, { kPlatinum, 467 }, { kHeartGoldSoulSilver, 536 } };
        // Each format's last item passes and the next one fails: 467 is good for Platinum, 468 is
        // not.
        for (const auto& c : cases) {
            EXPECT_EQ(TradeRecord::check(F::HeldItem, c.last, c.format), std::nullopt) << c.last;
            EXPECT_NE(TradeRecord::check(F::HeldItem, c.last + 1, c.format), std::nullopt)
                << c.last;
        }
        // Without a format the Diamond and Pearl limit holds, so 465 is refused although the two
        // other formats accept it.
        EXPECT_NE(TradeRecord::check(F::HeldItem, 465), std::nullopt);
    }

    TEST(TradeRecordTest, ParseTakesEitherRecordSize)
    {
        std::vector<std::uint8_t> data(84);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<std::uint8_t>(i * 37 + 11);
        const auto large = TradeRecord::parse(data.data(), 84);
        ASSERT_TRUE(large.has_value());
        EXPECT_EQ(large->size(), 84u);
        EXPECT_EQ(std::vector<std::uint8_t>(large->bytes().begin(), large->bytes().end()), data);
        // Bytes 80 to 83 follow from the fill above: 80 * 37 + 11 = 2971, which is 0x9B in its low
        // byte, then 0xC0, 0xE5 and 0x0A. Read lowest byte first they make 0x0AE5C09B.
        EXPECT_EQ(large->value(F::Unused50), 0x0AE5C09Bu);
        const auto small = TradeRecord::parse(data.data(), 80);
        ASSERT_TRUE(small.has_value());
        EXPECT_EQ(small->bytes().size(), 80u);
        // The same first 80 bytes are not the same record.
        EXPECT_NE(*small, *large);
        // Nothing between the two sizes is taken, not even one byte short of the larger.
        EXPECT_EQ(TradeRecord::parse(data.data(), 83), std::nullopt);
    }

} // namespace
} // namespace quendle

namespace quendle {
namespace {

    // The sample ROM's records hold what the games ship, each field in range.
    TEST(ShippedRecordTest, HoldsTheShippedValuesAndEveryFieldIsInRange)
    {
        struct Case {
            int trade;
            RecordField field;
            std::uint32_t value;
        };
        // Unused fields are listed too, as they hold numbers other than 0 in these records, such
        // as 50 at 0x44 in trade 2. All four trades appear, so each one is parsed and asserted
        // here.
        const Case cases[] = { { 1, RecordField::IvHp, 15 }, { 1, RecordField::IvSpeed, 20 },
            { 1, RecordField::IvSpDef, 25 }, { 1, RecordField::Personality, 142 },
            { 1, RecordField::TrainerGender, 1 }, { 1, RecordField::Language, 1 },
            { 2, RecordField::Tough, 20 }, { 2, RecordField::Personality, 2151 },
            { 2, RecordField::Unused44, 50 }, { 3, RecordField::Personality, 136 },
            { 4, RecordField::Personality, 1116 }, { 4, RecordField::Language, 5 },
            { 1, RecordField::Unused1C, 28 }, { 4, RecordField::Unused1C, 33 },
            { 3, RecordField::SecretId, 0 }, { 2, RecordField::Id, 44142 },
            { 4, RecordField::RequestedSpecies, 456 } };
        for (const Case& c : cases) {
            const auto bytes = RomFixture::shippedRecord(c.trade);
            const auto record = TradeRecord::parse(bytes.data(), bytes.size());
            ASSERT_TRUE(record.has_value());
            EXPECT_EQ(record->value(c.field), c.value)
                << "trade " << c.trade << " " << TradeRecord::info(c.field).name;
        }
        // The records are used without asserting them again: a trade that did not parse has
        // already ended the test in the loop above.
        for (int trade = 1; trade <= 4; ++trade) {
            const auto bytes = RomFixture::shippedRecord(trade);
            const auto record = TradeRecord::parse(bytes.data(), bytes.size());
            for (const auto& info : TradeRecord::fields()) {
                // check() refuses a field that is not editable whatever it holds, so these would
                // fail here even with their shipped values.
                if (!info.editable())
                    continue;
                EXPECT_EQ(TradeRecord::check(info.field, record->value(info.field)), std::nullopt)
                    << "trade " << trade << " " << info.name;
            }
        }
    }

} // namespace
} // namespace quendle
