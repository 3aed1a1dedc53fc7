#pragma once

// ours
#include "TradeRecord.h"

// std
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quendle {

// What one command asks to change, as values and never as bytes read
// earlier: a commit applies it to the bytes the file holds under its locks,
// so that a field the command does not name keeps what another program may
// have written there meanwhile.
class ChangeSet {
public:
    struct Personality {
        std::optional<int> nature; // row of GameList::natures()
        std::optional<bool> shiny;
    };
    struct Raw {
        std::int64_t offset = 0;
        std::vector<std::uint8_t> bytes;
    };

    // A later value for the same field replaces the earlier one.
    void setField(int trade, RecordField field, std::uint32_t value)
    {
        fields_[{ trade, field }] = value;
    }
    // A personality picked, under the lock, from the value then held, with
    // the trade's IDs as the change set leaves them.
    void setNature(int trade, int nature) { personality_[trade].nature = nature; }
    void setShiny(int trade, bool shiny) { personality_[trade].shiny = shiny; }
    // Name `index` of the trades' names (TradeNames::nicknameIndex, ...).
    void setName(std::size_t index, std::string text) { names_[index] = std::move(text); }
    // Bytes at an absolute offset, for the raw write: a commit of its own.
    void setRaw(std::int64_t offset, std::vector<std::uint8_t> bytes)
    {
        raw_ = Raw { offset, std::move(bytes) };
    }

    // What the window showed of a trade: the commit writes nothing when the
    // file now holds other bytes there, so that another program's change is
    // never silently put back.
    void expectRecord(int trade, const TradeRecord& shown, std::size_t knownBytes)
    {
        expectedRecords_[trade] = { shown, knownBytes };
    }
    void expectName(std::size_t index, std::string shown)
    {
        expectedNames_[index] = std::move(shown);
    }
    void dropExpectations()
    {
        expectedRecords_.clear();
        expectedNames_.clear();
    }

    // Whether a species change also changes what its trader says (the
    // default), and the texts of other trades' words to change all the same.
    void setDialogue(bool on) { dialogue_ = on; }
    bool dialogue() const { return dialogue_; }
    void includeText(int bank, std::size_t entry) { includedTexts_.insert({ bank, entry }); }
    bool includesText(int bank, std::size_t entry) const
    {
        return includedTexts_.count({ bank, entry }) > 0;
    }

    bool empty() const
    {
        return fields_.empty() && personality_.empty() && names_.empty() && !raw_;
    }
    // The trades the set touches, in order.
    std::vector<int> trades() const;

    const std::map<std::pair<int, RecordField>, std::uint32_t>& fields() const { return fields_; }
    const std::map<int, Personality>& personality() const { return personality_; }
    const std::map<std::size_t, std::string>& names() const { return names_; }
    const std::optional<Raw>& raw() const { return raw_; }
    const std::map<int, std::pair<TradeRecord, std::size_t>>& expectedRecords() const
    {
        return expectedRecords_;
    }
    const std::map<std::size_t, std::string>& expectedNames() const { return expectedNames_; }
    bool expectsAnything() const { return !expectedRecords_.empty() || !expectedNames_.empty(); }

private:
    std::map<std::pair<int, RecordField>, std::uint32_t> fields_;
    std::map<int, Personality> personality_;
    std::map<std::size_t, std::string> names_;
    std::optional<Raw> raw_;
    std::map<int, std::pair<TradeRecord, std::size_t>> expectedRecords_;
    std::map<std::size_t, std::string> expectedNames_;
    bool dialogue_ = true;
    std::set<std::pair<int, std::size_t>> includedTexts_;
};

} // namespace quendle
