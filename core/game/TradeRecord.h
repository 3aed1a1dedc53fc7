#pragma once

// std
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quendle {

// Every field of a trade record, in the order of their offsets. Diamond, Pearl
// and Platinum hold twenty 32-bit numbers, HeartGold and SoulSilver one more;
// the four fields of the main window are written as their low 16 bits only, so
// their high halves stand here as fields of their own that are never written.
// The trainer's ID is one 32-bit number: its low half is the ID No., its high
// half the secret ID, each written on its own.
enum class RecordField {
    OfferedSpecies,
    OfferedSpeciesHigh,
    IvHp,
    IvAttack,
    IvDefense,
    IvSpeed,
    IvSpAtk,
    IvSpDef,
    Unused1C,
    Id,
    SecretId,
    Cool,
    Beauty,
    Cute,
    Smart,
    Tough,
    Personality,
    HeldItem,
    HeldItemHigh,
    TrainerGender,
    Unused44,
    Language,
    RequestedSpecies,
    RequestedSpeciesHigh,
    // Only in HeartGold and SoulSilver's 84-byte records: no script reads it.
    Unused50,
};

// One trade record as the 80 or 84 bytes of the ROM, little-endian, with typed
// access by field and the rules for what may be written back. Without a
// format, everything is as Diamond and Pearl have it.
class TradeRecord {
public:
    // The records of Diamond, Pearl and Platinum.
    static constexpr std::size_t kSize = 80;
    // The records of HeartGold and SoulSilver.
    static constexpr std::size_t kLargeSize = 84;
    // A record of `size` bytes keeps them at the front; the rest stays zero.
    using Bytes = std::array<std::uint8_t, kLargeSize>;

    // What sets one game's records apart: their size and the last row of the
    // game's item list, the highest held item it takes.
    struct Format {
        std::size_t size = kSize;
        std::uint32_t lastItem = 464;

        bool operator==(const Format& other) const
        {
            return size == other.size && lastItem == other.lastItem;
        }
    };

    enum class Values { Range, Gender, Language, ReadOnly };

    struct FieldInfo {
        RecordField field;
        // Stable name for JSON and the command line.
        std::string_view name;
        // Short label beside the field's box ("HP", "Cool").
        std::string_view label;
        // The field in a sentence ("HP individual value").
        std::string_view subject;
        std::size_t offset;
        std::size_t width;
        Values values;
        std::uint32_t minimum;
        std::uint32_t maximum;

        bool editable() const { return values != Values::ReadOnly; }
    };

    // The fields of an 80-byte record; an 84-byte one has one more.
    static constexpr std::size_t kFieldCount = 24;
    static constexpr std::size_t kLargeFieldCount = 25;

    // A run of bytes to write at an offset within the record.
    struct Span {
        std::size_t begin = 0;
        std::vector<std::uint8_t> bytes;

        std::size_t end() const { return begin + bytes.size(); }
    };

    TradeRecord() = default;
    // The first `size` bytes (80 or 84) are the record; the rest is ignored.
    explicit TradeRecord(const Bytes& bytes, std::size_t size = kSize);
    // Nothing unless exactly one record's worth of bytes, 80 or 84.
    static std::optional<TradeRecord> parse(const std::uint8_t* data, std::size_t size);

    // The record's own bytes: as many as its size.
    class View {
    public:
        View(const Bytes& bytes, std::size_t size)
            : bytes_(bytes)
            , size_(size)
        {
        }
        const std::uint8_t* data() const { return bytes_.data(); }
        std::size_t size() const { return size_; }
        const std::uint8_t* begin() const { return bytes_.data(); }
        const std::uint8_t* end() const { return bytes_.data() + size_; }
        std::uint8_t operator[](std::size_t at) const { return bytes_[at]; }
        operator Bytes() const { return bytes_; }

    private:
        const Bytes& bytes_;
        std::size_t size_;
    };

    std::size_t size() const { return size_; }
    View bytes() const { return { bytes_, size_ }; }
    // 0 for a field the record does not have.
    std::uint32_t value(RecordField field) const;
    // Stores the value whatever its range, so that a record can hold what a
    // ROM holds; false, and nothing stored, when it does not fit the field's
    // width or the record has no such field.
    bool setValue(RecordField field, std::uint32_t value);

    // Diamond and Pearl's fields.
    static const std::array<FieldInfo, kFieldCount>& fields();
    static const FieldInfo& info(RecordField field);
    static std::optional<RecordField> fieldNamed(std::string_view name);

    // The fields of a format's records, in offset order; `has` tells whether
    // `info` may be asked for a field.
    static std::vector<FieldInfo> fields(const Format& format);
    static bool has(RecordField field, const Format& format);
    static FieldInfo info(RecordField field, const Format& format);
    static std::optional<RecordField> fieldNamed(std::string_view name, const Format& format);

    // Nothing when the value may be written to the field, else a message for
    // the user naming the field and what it takes.
    static std::optional<std::string> check(RecordField field, long long value);
    static std::optional<std::string> check(
        RecordField field, long long value, const Format& format);

    // The one run that covers every changed field: the changed fields' bytes
    // from after, everything between them from before, as read. Nothing when
    // no field is changed, or a read-only field or one the format lacks is
    // among them, or a record is not of the format's size.
    static std::optional<Span> changedSpan(
        const TradeRecord& before, const TradeRecord& after, const std::set<RecordField>& changed);
    static std::optional<Span> changedSpan(const TradeRecord& before, const TradeRecord& after,
        const std::set<RecordField>& changed, const Format& format);

    bool operator==(const TradeRecord& other) const
    {
        return size_ == other.size_ && bytes_ == other.bytes_;
    }
    bool operator!=(const TradeRecord& other) const { return !(*this == other); }

private:
    // Where a field lies, whatever the format.
    static const FieldInfo& layout(RecordField field);
    // The field's entry in a format's records, before the format's own limits.
    static const FieldInfo& entry(RecordField field, const Format& format);

    Bytes bytes_ {};
    std::size_t size_ = kSize;
};

} // namespace quendle
