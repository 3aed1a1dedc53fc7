// ours
#include "ShowText.h"
#include "FieldText.h"
#include "GameList.h"
#include "Language.h"
#include "ListMatch.h"
#include "Personality.h"
#include "TradeTable.h"

// std
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace quendle {

namespace {

    // Columns line up by characters, not bytes: the lists hold UTF-8.
    std::size_t characters(const std::string& text)
    {
        // A UTF-8 byte of the form 10xxxxxx continues a character and is not counted. "é" is 0xC3
        // 0xA9: 0xC3 & 0xC0 is 0xC0 and counts, 0xA9 & 0xC0 is 0x80 and does not, so the result is
        // 1.
        std::size_t count = 0;
        for (unsigned char c : text)
            count += (c & 0xC0) != 0x80;
        return count;
    }

    // Pads every cell but the last to its column's width plus two spaces, so padding never ends a
    // line. The widths must cover these cells: the subtraction is unsigned, and a cell wider than
    // its column would wrap it to a huge count.
    void row(std::ostream& out, const std::vector<std::string>& cells,
        const std::vector<std::size_t>& widths)
    {
        std::string line;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            line += cells[i];
            if (i + 1 < cells.size())
                line += std::string(widths[i] - characters(cells[i]) + 2, ' ');
        }
        out << line << '\n';
    }

    // Asks known() first, since the record of a trade cut short has no ROM value for the fields
    // past its end; those show as "?".
    std::string value(const GameInfo& game, const RomHandle::TradeRead& loaded, RecordField field)
    {
        if (!loaded.known(field))
            return "?";
        return FieldText::shown(game, field, loaded.record.value(field));
    }

    // Joins the fields in the order given, each unread one as its own "?", so positions still
    // match the legend the caller prints: "31/?/20" has its second field unread.
    std::string numbers(const GameInfo& game, const RomHandle::TradeRead& loaded,
        std::initializer_list<RecordField> fields)
    {
        std::string text;
        for (RecordField field : fields)
            text += (text.empty() ? "" : "/") + value(game, loaded, field);
        return text;
    }

    // Diamond, Pearl and Platinum: the fields no script reads, kept as they are.
    std::string notRead(const GameInfo& game, const RomHandle::TradeRead& loaded)
    {
        return "  Not read, kept:  0x1C = " + value(game, loaded, RecordField::Unused1C)
            + ", 0x44 = " + value(game, loaded, RecordField::Unused44) + ", high halves "
            + numbers(game, loaded,
                { RecordField::OfferedSpeciesHigh, RecordField::HeldItemHigh,
                    RecordField::RequestedSpeciesHigh })
            + " (offered/item/requested)\n";
    }

    // HeartGold and SoulSilver: what those bytes are there, and the one more.
    std::string extras(const GameInfo& game, const RomHandle::TradeRead& loaded)
    {
        // The labels depend on the record format, so it is passed to each info() call.
        const TradeRecord::Format format = game.recordFormat();
        std::string text;
        // The padding brings each value to column 19, like the other lines: two spaces, the label,
        // ": " and 15 minus the label's length. A label of 10 gets 5 more spaces; one over 15 gets
        // none, as the count is held at 0 before it becomes unsigned.
        for (RecordField field :
            { RecordField::Unused1C, RecordField::Unused44, RecordField::Unused50 })
            text += "  " + std::string(TradeRecord::info(field, format).label) + ": "
                + std::string(
                    std::max<int>(
                        0, 15 - static_cast<int>(TradeRecord::info(field, format).label.size())),
                    ' ')
                + value(game, loaded, field) + "\n";
        return text + "  High halves:     "
            + numbers(game, loaded,
                { RecordField::OfferedSpeciesHigh, RecordField::HeldItemHigh,
                    RecordField::RequestedSpeciesHigh })
            + " (offered/item/requested)\n";
    }

    std::string hex(std::uint32_t value)
    {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", value);
        return text;
    }

} // namespace

// Works in two passes over the trades: the first collects the table's rows, since no row can be
// padded before the widest cell of each column is known, and the second prints the details of each
// trade.
void ShowText::write(RomHandle& rom, std::ostream& out)
{
    const GameInfo& game = rom.game();
    out << rom.gameName() << " (" << rom.gameCode() << "), " << Language::name(game.language)
        << (rom.region().empty() ? "" : ", " + rom.region()) << "\n\n";
    const auto& names = rom.names();
    const std::vector<std::string> head { "Trade", "Place", "You give", "Offered", "Hold item",
        "ID No." };
    // The headings are the first row, so they count towards the widths like any other.
    std::vector<std::vector<std::string>> rows { head };
    for (int trade = 1; trade <= rom.tradeCount(); ++trade) {
        const auto& loaded = rom.trade(trade);
        rows.push_back({ std::to_string(trade), rom.placeName(trade),
            value(game, loaded, RecordField::RequestedSpecies),
            value(game, loaded, RecordField::OfferedSpecies),
            value(game, loaded, RecordField::HeldItem), value(game, loaded, RecordField::Id) });
    }
    // Each column is as wide as its longest cell: "Place" over a place name of 12 characters gives
    // 12.
    std::vector<std::size_t> widths(head.size(), 0);
    for (const auto& cells : rows) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            widths[i] = std::max(widths[i], characters(cells[i]));
    }
    for (const auto& cells : rows)
        row(out, cells, widths);

    for (int trade = 1; trade <= rom.tradeCount(); ++trade) {
        const auto& loaded = rom.trade(trade);
        const TradeRecord& record = loaded.record;
        out << "\nTrade " << trade << " (" << rom.placeName(trade) << ")\n";
        // The names are optional and may be dereferenced only inside this test; without them both
        // lines are left out and the reason follows once at the end.
        if (names.names) {
            out << "  Nickname:        \"" << (*names.names)[rom.nameRules().nicknameIndex(trade)]
                << "\"\n  Trainer name:    \""
                << (*names.names)[rom.nameRules().trainerIndex(trade)] << "\"\n";
        }
        out << "  Trainer gender:  " << value(game, loaded, RecordField::TrainerGender) << '\n'
            << "  Language:        " << value(game, loaded, RecordField::Language) << '\n'
            << "  Secret ID:       " << value(game, loaded, RecordField::SecretId) << '\n';
        // Nature and shininess are worked out from the personality value, so without it neither is
        // shown.
        if (loaded.known(RecordField::Personality)) {
            const std::uint32_t personality = record.value(RecordField::Personality);
            const int nature = Personality::nature(personality);
            const bool shiny = Personality::isShiny(personality,
                static_cast<std::uint16_t>(record.value(RecordField::Id)),
                static_cast<std::uint16_t>(record.value(RecordField::SecretId)));
            out << "  Personality:     " << personality << " (" << hex(personality)
                << "): " << ListMatch::shown(GameList::natures(), nature) << " nature, "
                << (shiny ? "shiny" : "not shiny") << '\n';
        } else {
            out << "  Personality:     ?\n";
        }
        // The last lines depend on the record size: a record of kSize has the unread fields on one
        // line, any other goes to extras().
        out << "  IVs:             "
            << numbers(game, loaded,
                   { RecordField::IvHp, RecordField::IvAttack, RecordField::IvDefense,
                       RecordField::IvSpeed, RecordField::IvSpAtk, RecordField::IvSpDef })
            << " (HP/Attack/Defense/Speed/Sp. Atk/Sp. Def)\n"
            << "  Contest:         "
            << numbers(game, loaded,
                   { RecordField::Cool, RecordField::Beauty, RecordField::Cute, RecordField::Smart,
                       RecordField::Tough })
            << " (Cool/Beauty/Cute/Smart/Tough)\n"
            << (game.recordSize == TradeRecord::kSize ? notRead(game, loaded)
                                                      : extras(game, loaded));
    }
    if (!names.names)
        out << "\nNames unavailable: " << names.problem << '\n';
}

} // namespace quendle
