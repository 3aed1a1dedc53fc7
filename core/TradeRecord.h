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

// Every field of a trade record, in the order of their offsets. The game holds
// twenty 32-bit numbers; the four fields of the main window are written as
// their low 16 bits only, so their high halves stand here as fields of their
// own that are never written.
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
};

// One trade record as the 80 bytes of the ROM, little-endian, with typed
// access by field and the rules for what may be written back.
class TradeRecord {
public:
    static constexpr std::size_t kSize = 80;
    using Bytes = std::array<std::uint8_t, kSize>;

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

    static constexpr std::size_t kFieldCount = 24;

    // A run of bytes to write at an offset within the record.
    struct Span {
        std::size_t begin = 0;
        std::vector<std::uint8_t> bytes;

        std::size_t end() const { return begin + bytes.size(); }
    };

    TradeRecord() = default;
    explicit TradeRecord(const Bytes& bytes)
        : bytes_(bytes)
    {
    }
    // Nothing unless exactly one record's worth of bytes.
    static std::optional<TradeRecord> parse(const std::uint8_t* data, std::size_t size);

    const Bytes& bytes() const { return bytes_; }
    std::uint32_t value(RecordField field) const;
    // Stores the value whatever its range, so that a record can hold what a
    // ROM holds; false, and nothing stored, when it does not fit the field's
    // width.
    bool setValue(RecordField field, std::uint32_t value);

    static const std::array<FieldInfo, kFieldCount>& fields();
    static const FieldInfo& info(RecordField field);
    static std::optional<RecordField> fieldNamed(std::string_view name);

    // Nothing when the value may be written to the field, else a message for
    // the user naming the field and what it takes.
    static std::optional<std::string> check(RecordField field, long long value);

    // The one run that covers every changed field: the changed fields' bytes
    // from after, everything between them from before, as read. Nothing when
    // no field is changed or a read-only field is among them.
    static std::optional<Span> changedSpan(
        const TradeRecord& before, const TradeRecord& after, const std::set<RecordField>& changed);

    bool operator==(const TradeRecord& other) const { return bytes_ == other.bytes_; }
    bool operator!=(const TradeRecord& other) const { return !(*this == other); }

private:
    Bytes bytes_ {};
};

} // namespace quendle
