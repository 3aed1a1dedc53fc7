// ours
#include "TradeRecord.h"
#include "ByteReader.h"
#include "Language.h"

// std
#include <algorithm>

namespace quendle {

namespace {

    using Info = TradeRecord::FieldInfo;
    using V = TradeRecord::Values;

    // Describes a trade record's fields as rows of offset, width and limits, and drives reading,
    // storing, checking and diffing from those rows. A field number leads through layout() to its
    // row, which is enough to reach the bytes; info() with a format adds that format's names and
    // limits for display and validation. Storing checks only that a value fits, while check()
    // applies the range rules separately, so a caller wanting a legal value must call check()
    // itself. changedSpan() then turns two records and a set of changed fields into one run of
    // bytes.
    constexpr std::uint32_t k16 = 0xFFFF;
    constexpr std::uint32_t k32 = 0xFFFFFFFF;
    constexpr auto kLastSpecies = 493u;
    constexpr auto kLastItem = 464u;

    // Rows stand in enum order because layout() indexes this array directly. A 32-bit number split
    // into halves takes two rows, such as 0x3C and 0x3E for the held item, each two bytes wide.
    constexpr std::array<Info, TradeRecord::kFieldCount> kFields { {
        { RecordField::OfferedSpecies, "offered_species", "Offered species", "Offered species",
            0x00, 2, V::Range, 0, kLastSpecies },
        { RecordField::OfferedSpeciesHigh, "offered_species_high", "Offered species (high half)",
            "The high half of the offered species", 0x02, 2, V::ReadOnly, 0, k16 },
        { RecordField::IvHp, "iv_hp", "HP", "HP individual value", 0x04, 4, V::Range, 0, 31 },
        { RecordField::IvAttack, "iv_attack", "Attack", "Attack individual value", 0x08, 4,
            V::Range, 0, 31 },
        { RecordField::IvDefense, "iv_defense", "Defense", "Defense individual value", 0x0C, 4,
            V::Range, 0, 31 },
        { RecordField::IvSpeed, "iv_speed", "Speed", "Speed individual value", 0x10, 4, V::Range, 0,
            31 },
        { RecordField::IvSpAtk, "iv_spatk", "Sp. Atk", "Sp. Atk individual value", 0x14, 4,
            V::Range, 0, 31 },
        { RecordField::IvSpDef, "iv_spdef", "Sp. Def", "Sp. Def individual value", 0x18, 4,
            V::Range, 0, 31 },
        { RecordField::Unused1C, "unused_1c", "Unread (0x1C)", "The unread field at 0x1C", 0x1C, 4,
            V::ReadOnly, 0, k32 },
        { RecordField::Id, "id", "ID No.", "ID No.", 0x20, 2, V::Range, 0, k16 },
        { RecordField::SecretId, "secret_id", "Secret ID", "Secret ID", 0x22, 2, V::Range, 0, k16 },
        { RecordField::Cool, "cool", "Cool", "Cool condition", 0x24, 4, V::Range, 0, 255 },
        { RecordField::Beauty, "beauty", "Beauty", "Beauty condition", 0x28, 4, V::Range, 0, 255 },
        { RecordField::Cute, "cute", "Cute", "Cute condition", 0x2C, 4, V::Range, 0, 255 },
        { RecordField::Smart, "smart", "Smart", "Smart condition", 0x30, 4, V::Range, 0, 255 },
        { RecordField::Tough, "tough", "Tough", "Tough condition", 0x34, 4, V::Range, 0, 255 },
        { RecordField::Personality, "personality", "Personality", "Personality value", 0x38, 4,
            V::Range, 0, k32 },
        { RecordField::HeldItem, "held_item", "Held item", "Held item", 0x3C, 2, V::Range, 0,
            kLastItem },
        { RecordField::HeldItemHigh, "held_item_high", "Held item (high half)",
            "The high half of the held item", 0x3E, 2, V::ReadOnly, 0, k16 },
        { RecordField::TrainerGender, "trainer_gender", "Trainer gender", "Trainer gender", 0x40, 4,
            V::Gender, 0, 1 },
        { RecordField::Unused44, "unused_44", "Unread (0x44)", "The unread field at 0x44", 0x44, 4,
            V::ReadOnly, 0, k32 },
        { RecordField::Language, "language", "Language", "Language", 0x48, 4, V::Language, 1, 8 },
        { RecordField::RequestedSpecies, "requested_species", "Requested species",
            "Requested species", 0x4C, 2, V::Range, 0, kLastSpecies },
        { RecordField::RequestedSpeciesHigh, "requested_species_high",
            "Requested species (high half)", "The high half of the requested species", 0x4E, 2,
            V::ReadOnly, 0, k16 },
    } };

    // HeartGold and SoulSilver read 0x1C and 0x44 for what they are, and add a
    // field no script reads; a set of any of them is written as asked.
    constexpr Info kAbility { RecordField::Unused1C, "ability_ignored", "Ability (ignored)",
        "The ability number at 0x1C, which the game ignores", 0x1C, 4, V::Range, 0, k32 };
    constexpr Info kSheen { RecordField::Unused44, "sheen", "Sheen", "Sheen condition", 0x44, 4,
        V::Range, 0, 255 };
    // Kept out of kFields, which holds only what an 80-byte record has; layout() returns this row
    // for an index past the array.
    constexpr Info kUnused50 { RecordField::Unused50, "unused_50", "Unread (0x50)",
        "The unread field at 0x50", 0x50, 4, V::Range, 0, k32 };

    // The table is indexed by the enum; keep the two in step.
    constexpr bool tableFollowsEnum()
    {
        // Row i must carry the field numbered i: Id, for example, is enum value 9 and must be the
        // tenth row.
        for (std::size_t i = 0; i < kFields.size(); ++i) {
            if (static_cast<std::size_t>(kFields[i].field) != i)
                return false;
        }
        // The extra field must be numbered 24, directly after the table, so that loops up to
        // kLargeFieldCount reach it without a gap.
        return static_cast<std::size_t>(kUnused50.field) == kFields.size();
    }
    static_assert(tableFollowsEnum());
    // A default Format has to agree with the held item row, since the calls without a format rely
    // on one or the other.
    static_assert(TradeRecord::Format {}.lastItem == kLastItem);
    // The extra field ends the large record exactly: 0x50 + 4 = 84.
    static_assert(kUnused50.offset + kUnused50.width == TradeRecord::kLargeSize);

    std::string languageChoices()
    {
        std::string text;
        for (const auto& entry : Language::kAll) {
            if (!text.empty())
                text += ", ";
            text += std::to_string(entry.number) + " " + std::string(entry.name);
        }
        return text;
    }

} // namespace

// A size other than 84 is taken as 80, so size_ only ever holds one of the two known sizes.
TradeRecord::TradeRecord(const Bytes& bytes, std::size_t size)
    : size_(size == kLargeSize ? kLargeSize : kSize)
{
    // Bytes past size_ keep their zero initial value. Equality compares the whole array, so
    // leftovers there would make equal records differ.
    std::copy_n(bytes.begin(), size_, bytes_.begin());
}

std::optional<TradeRecord> TradeRecord::parse(const std::uint8_t* data, std::size_t size)
{
    if (data == nullptr || (size != kSize && size != kLargeSize))
        return std::nullopt;
    Bytes bytes {};
    std::copy(data, data + size, bytes.begin());
    return TradeRecord(bytes, size);
}

std::uint32_t TradeRecord::value(RecordField field) const
{
    const Info& f = layout(field);
    // The reader ends at size_, not at the array's end, so asking an 80-byte record for the field
    // at 0x50 gives 0.
    const ByteReader in(bytes_.data(), size_);
    switch (f.width) {
    case 1:
        return in.u8(f.offset).value_or(0);
    case 2:
        return in.u16(f.offset).value_or(0);
    case 4:
        return in.u32(f.offset).value_or(0);
    }
    return 0;
}

bool TradeRecord::setValue(RecordField field, std::uint32_t value)
{
    const Info& f = layout(field);
    // Refuses the field at 0x50 in an 80-byte record, as 80 + 4 is more than 80.
    if (f.offset + f.width > size_)
        return false;
    // The width is tested first because shifting a 32-bit value by 32 is undefined. For a two-byte
    // field, 0xFFFF leaves 0 after the shift and passes; 0x10000 leaves 1 and is refused.
    if (f.width < 4 && value >> (8 * f.width) != 0)
        return false;
    // Lowest byte first, as value() reads it back: 493 is 0x01ED and is stored as ED 01.
    for (std::size_t i = 0; i < f.width; ++i)
        bytes_[f.offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return true;
}

const std::array<TradeRecord::FieldInfo, TradeRecord::kFieldCount>& TradeRecord::fields()
{
    return kFields;
}

const TradeRecord::FieldInfo& TradeRecord::info(RecordField field)
{
    // A field only larger records have falls back to its own entry, so that
    // info() never reads past the table; Diamond and Pearl have no such field.
    return layout(field);
}

const TradeRecord::FieldInfo& TradeRecord::layout(RecordField field)
{
    const auto index = static_cast<std::size_t>(field);
    return index < kFields.size() ? kFields[index] : kUnused50;
}

bool TradeRecord::has(RecordField field, const Format& format)
{
    const Info& f = layout(field);
    return f.offset + f.width <= format.size;
}

const TradeRecord::FieldInfo& TradeRecord::entry(RecordField field, const Format& format)
{
    // Only the name, labels and rules differ in these two entries; offset and width match the base
    // rows, so layout() still locates the bytes for either size.
    if (format.size == kLargeSize) {
        if (field == RecordField::Unused1C)
            return kAbility;
        if (field == RecordField::Unused44)
            return kSheen;
    }
    return layout(field);
}

TradeRecord::FieldInfo TradeRecord::info(RecordField field, const Format& format)
{
    // A copy, because the held item's upper limit comes from the format and the shared row must
    // stay as it is.
    Info f = entry(field, format);
    if (field == RecordField::HeldItem)
        f.maximum = format.lastItem;
    return f;
}

std::vector<TradeRecord::FieldInfo> TradeRecord::fields(const Format& format)
{
    std::vector<Info> out;
    // Counting through the enum gives offset order, because the fields are numbered in that order.
    for (std::size_t i = 0; i < kLargeFieldCount; ++i) {
        const auto field = static_cast<RecordField>(i);
        if (has(field, format))
            out.push_back(info(field, format));
    }
    return out;
}

std::optional<RecordField> TradeRecord::fieldNamed(std::string_view name, const Format& format)
{
    // Asked for every key of every trade of a document: no copies.
    for (std::size_t i = 0; i < kLargeFieldCount; ++i) {
        const auto field = static_cast<RecordField>(i);
        // The name is compared with the format's own entry: 0x44 answers to "sheen" in an 84-byte
        // record and to "unused_44" in an 80-byte one.
        if (has(field, format) && entry(field, format).name == name)
            return field;
    }
    return std::nullopt;
}

std::optional<RecordField> TradeRecord::fieldNamed(std::string_view name)
{
    // Knows the 80-byte names only, so "sheen" finds nothing here.
    for (const Info& f : kFields) {
        if (f.name == name)
            return f.field;
    }
    return std::nullopt;
}

std::optional<std::string> TradeRecord::check(RecordField field, long long value)
{
    return check(field, value, Format {});
}

std::optional<std::string> TradeRecord::check(
    RecordField field, long long value, const Format& format)
{
    // The subject comes from layout(), which has a row even for a field the format lacks.
    if (!has(field, format))
        return std::string(layout(field).subject) + " is not part of this game's records.";
    const Info f = info(field, format);
    const std::string subject(f.subject);
    switch (f.values) {
    case Values::ReadOnly:
        return subject + " is not written by this editor.";
    case Values::Gender:
        if (value == 0 || value == 1)
            return std::nullopt;
        return subject + " must be 0 (male) or 1 (female).";
    case Values::Language:
        // The range is tested before the cast; otherwise 4294967297 would wrap to 1 and pass as
        // Japanese. The row's limits 1 and 8 are not used, since they would let 6 through.
        if (value >= 0 && value <= k32 && Language::isValid(static_cast<std::uint32_t>(value)))
            return std::nullopt;
        return subject + " must be one of " + languageChoices() + ".";
    case Values::Range:
        // The unsigned limits widen to long long here, so a negative value compares as negative
        // and is refused.
        if (value >= f.minimum && value <= f.maximum)
            return std::nullopt;
        return subject + " must be between " + std::to_string(f.minimum) + " and "
            + std::to_string(f.maximum) + ".";
    }
    return subject + " cannot be written.";
}

std::optional<TradeRecord::Span> TradeRecord::changedSpan(
    const TradeRecord& before, const TradeRecord& after, const std::set<RecordField>& changed)
{
    return changedSpan(before, after, changed, Format {});
}

std::optional<TradeRecord::Span> TradeRecord::changedSpan(const TradeRecord& before,
    const TradeRecord& after, const std::set<RecordField>& changed, const Format& format)
{
    if (changed.empty() || before.size_ != format.size || after.size_ != format.size)
        return std::nullopt;
    // Starting from reversed ends lets the first field set both. HP and Defense changed together
    // give begin 4 and end 16.
    std::size_t begin = format.size;
    std::size_t end = 0;
    for (RecordField field : changed) {
        // One unwritable field rejects the whole set, before any bytes are gathered.
        if (!has(field, format))
            return std::nullopt;
        const Info f = info(field, format);
        if (!f.editable())
            return std::nullopt;
        begin = std::min(begin, f.offset);
        end = std::max(end, f.offset + f.width);
    }
    Span span;
    span.begin = begin;
    // Filling the run from before first means that a difference in after which is not listed in
    // changed is left out. With HP and Defense changed, Attack between them keeps its old bytes.
    span.bytes.assign(before.bytes_.begin() + begin, before.bytes_.begin() + end);
    for (RecordField field : changed) {
        // Offsets become relative to the run: Defense at 0x0C lands at 12 - 4 = 8.
        const Info& f = layout(field);
        std::copy_n(
            after.bytes_.begin() + f.offset, f.width, span.bytes.begin() + (f.offset - begin));
    }
    return span;
}

} // namespace quendle
