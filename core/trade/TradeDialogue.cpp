// ours
#include "TradeDialogue.h"
#include "PlaceTable.h"
#include "TextCharacters.h"
#include "TextCodec.h"

// std
#include <algorithm>
#include <cstdio>

namespace quendle {

namespace {

    using Codes = TradeDialogue::Codes;
    // One printed character or break, or a whole control with its parameters:
    // the layout never splits a control, nor reads its parameters as text.
    using Unit = Codes;
    using Units = std::vector<Unit>;

    // A paragraph with this command is left as it stands by both layout functions, since text
    // placed by position cannot be measured by counting characters from the line's start.
    constexpr std::uint16_t kCursorX = 0x0203;

    // Texts of a trade's bank that name species without being the trade's
    // words, found in the English banks. They are kept by entry number, which
    // the scripts use, and taken to be the same in the family's other
    // languages.
    struct ForeignText {
        GameFamily family;
        // Counted from 0, while the messages of plan count trades from 1.
        int record;
        // An index into DialogueBanks::banks, not a message bank number.
        int slot; // which of the record's banks
        std::size_t entry;
        const char* note;
    };

    // A match here does not hide the text: plan still lists it with its rewritten form, but
    // attaches the note and does not mark it as the trade's own, so ownEntries leaves it out.
    constexpr ForeignText kForeignTexts[] = {
        { GameFamily::DiamondPearl, 3, 0, 7,
            "A poster in the trader's house that lists the names of Pokémon." },
        { GameFamily::HeartGoldSoulSilver, 9, 0, 1,
            "The cry of a JIGGLYPUFF in the trader's house." },
        { GameFamily::HeartGoldSoulSilver, 9, 0, 2,
            "A neighbour's words about the song of JIGGLYPUFF." },
        { GameFamily::HeartGoldSoulSilver, 11, 0, 0, "A hiker's words about the cave's DIGLETT." },
        { GameFamily::HeartGoldSoulSilver, 12, 0, 13,
            "Steven's words about Steel-type Pokémon and his METAGROSS, "
            "which would not hold for another species." },
    };

    // The pointer is into the constant table and stays valid; null means the text is not listed.
    const ForeignText* foreignText(GameFamily family, int record, int slot, std::size_t entry)
    {
        for (const ForeignText& t : kForeignTexts) {
            if (t.family == family && t.record == record && t.slot == slot && t.entry == entry)
                return &t;
        }
        return nullptr;
    }

    bool isCode(const Unit& unit, std::uint16_t code)
    {
        return unit.size() == 1 && unit[0] == code;
    }
    // unitsOf makes units longer than one code only for controls, so length alone tells them. A
    // lone kControl is a control cut off by the end of the text.
    bool isControl(const Unit& unit)
    {
        return unit.size() > 1 || isCode(unit, TradeDialogue::kControl);
    }
    bool isSpace(const Unit& unit) { return isCode(unit, TradeDialogue::kSpace); }
    bool isLineBreak(const Unit& unit)
    {
        return isCode(unit, TradeDialogue::kLineBreak) || isCode(unit, TradeDialogue::kScroll);
    }
    bool isParagraph(const Unit& unit) { return isCode(unit, TradeDialogue::kParagraph); }
    bool placesCursor(const Unit& unit)
    {
        return isControl(unit) && unit.size() > 1 && unit[1] == kCursorX;
    }

    // Characters a unit takes on its line. A buffer variable (commands
    // 0x01nn) prints a name, counted at its longest; other controls print
    // nothing.
    std::size_t widthOf(const Unit& unit)
    {
        // The high byte of the command decides: 0x0103 >> 8 is 1 and counts kVariableWidth, while
        // 0x0203 >> 8 is 2 and counts 0. A control cut off before its command counts 0 as well.
        if (isControl(unit))
            return unit.size() > 1 && (unit[1] >> 8) == 0x01 ? TradeDialogue::kVariableWidth : 0;
        if (isLineBreak(unit) || isParagraph(unit))
            return 0;
        return 1;
    }

    // Cuts the codes into units without dropping or changing one, so codesOf(unitsOf(x)) gives x
    // back, even for a text that ends inside a control.
    Units unitsOf(const Codes& codes)
    {
        Units units;
        std::size_t i = 0;
        while (i < codes.size()) {
            std::size_t end = i + 1;
            if (codes[i] == TradeDialogue::kControl) {
                // Command and count, then as many parameters as the text still holds.
                end = std::min(codes.size(), i + 3);
                // The count may be read only when all three leading codes are there. A control at
                // i = 4 with count 2 ends first at 7, then at 9, or at the text's end if that is
                // nearer.
                if (end == i + 3)
                    end = std::min(codes.size(), end + codes[i + 2]);
            }
            units.emplace_back(codes.begin() + static_cast<std::ptrdiff_t>(i),
                codes.begin() + static_cast<std::ptrdiff_t>(end));
            i = end;
        }
        return units;
    }

    Codes codesOf(const Units& units)
    {
        Codes codes;
        for (const Unit& unit : units)
            codes.insert(codes.end(), unit.begin(), unit.end());
        return codes;
    }

    // The paragraph breaks themselves are dropped, and joined puts them back. There is always at
    // least one paragraph, and a break at the very end leaves an empty last one, so a text with n
    // breaks gives n + 1 paragraphs and survives the round trip.
    std::vector<Units> paragraphsOf(const Units& units)
    {
        std::vector<Units> paragraphs(1);
        for (const Unit& unit : units) {
            if (isParagraph(unit))
                paragraphs.emplace_back();
            else
                paragraphs.back().push_back(unit);
        }
        return paragraphs;
    }

    Units joined(const std::vector<Units>& paragraphs)
    {
        Units units;
        for (std::size_t p = 0; p < paragraphs.size(); ++p) {
            // A break goes between paragraphs, not after the last, to mirror paragraphsOf.
            if (p > 0)
                units.push_back({ TradeDialogue::kParagraph });
            units.insert(units.end(), paragraphs[p].begin(), paragraphs[p].end());
        }
        return units;
    }

    // Takes the sequence length from the lead byte and does not check the bytes after it, so the
    // input must be well-formed UTF-8. An empty string gives 0, its terminator.
    char32_t firstCodePoint(const char* utf8)
    {
        const auto* s = reinterpret_cast<const unsigned char*>(utf8);
        if (s[0] < 0x80)
            return s[0];
        if ((s[0] & 0xE0) == 0xC0)
            return (char32_t { s[0] & 0x1Fu } << 6) | (s[1] & 0x3Fu);
        if ((s[0] & 0xF0) == 0xE0)
            return (char32_t { s[0] & 0x0Fu } << 12) | (char32_t { s[1] & 0x3Fu } << 6)
                | (s[2] & 0x3Fu);
        return (char32_t { s[0] & 0x07u } << 18) | (char32_t { s[1] & 0x3Fu } << 12)
            | (char32_t { s[2] & 0x3Fu } << 6) | (s[3] & 0x3Fu);
    }

    // Whether a character continues a word of Latin letters and digits, in
    // which a species word standing inside is not a name.
    bool isWordCharacter(const Unit& unit)
    {
        // Controls have more than one code and so end a word, as does a code with no character of
        // its own.
        if (unit.size() != 1)
            return false;
        const char* utf8 = TextCharacters::character(unit[0]);
        if (!utf8 || !*utf8)
            return false;
        const char32_t c = firstCodePoint(utf8);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return true;
        // Accented Latin letters count as word characters; the multiplication sign 0xD7 and the
        // division sign 0xF7 lie among them but are no letters.
        if (c >= 0xC0 && c <= 0x24F)
            return c != 0xD7 && c != 0xF7;
        // The full-width digits, capitals and small letters. Kana and Hangul are in none of these
        // ranges, so a species word in those scripts is matched even right beside other
        // characters.
        return (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A)
            || (c >= 0xFF41 && c <= 0xFF5A);
    }

    bool isHyphen(const Unit& unit)
    {
        const char* utf8 = unit.size() == 1 ? TextCharacters::character(unit[0]) : nullptr;
        return utf8 && std::string(utf8) == "-";
    }

    // Whether unit `at` of `units` joins a word on the side away from `from`:
    // a letter, or a hyphen with a letter beyond it (PORYGON-Z).
    bool joins(const Units& units, std::ptrdiff_t at, std::ptrdiff_t step)
    {
        // The ends of the paragraph join nothing. The index is signed because renamed asks for
        // begin - 1, which is -1 at the start.
        if (at < 0 || at >= static_cast<std::ptrdiff_t>(units.size()))
            return false;
        if (isWordCharacter(units[static_cast<std::size_t>(at)]))
            return true;
        const std::ptrdiff_t beyond = at + step;
        return isHyphen(units[static_cast<std::size_t>(at)]) && beyond >= 0
            && beyond < static_cast<std::ptrdiff_t>(units.size())
            && isWordCharacter(units[static_cast<std::size_t>(beyond)]);
    }

    // One species word to replace, in the bank's character codes. plan builds at most one for each
    // distinct `from`.
    struct Rename {
        Codes from;
        Codes to;
        // Both species of the trade had this word: which one a text means
        // cannot be told.
        bool ambiguous = false;
    };

    // `paragraph` with every rename applied; `matched` gets the renames found.
    Units renamed(const Units& paragraph, const std::vector<Rename>& renames,
        std::vector<std::size_t>& matched)
    {
        // Reads `paragraph` once from left to right and never looks again at what it has put out,
        // so with A to B and B to A in the list, "A for B" becomes "B for A". At each place the
        // first rename that fits wins, which makes the order of the list matter.
        Units out;
        std::size_t i = 0;
        while (i < paragraph.size()) {
            bool found = false;
            for (std::size_t r = 0; r < renames.size() && !found; ++r) {
                const Codes& from = renames[r].from;
                // An empty `from` would match everywhere and move `i` by nothing, so the loop
                // would never end.
                if (from.empty() || i + from.size() > paragraph.size())
                    continue;
                bool same = true;
                // isCode needs a unit of a single code, so a parameter inside a control cannot
                // match a letter.
                for (std::size_t k = 0; k < from.size() && same; ++k)
                    same = isCode(paragraph[i + k], from[k]);
                const auto begin = static_cast<std::ptrdiff_t>(i);
                const auto end = static_cast<std::ptrdiff_t>(i + from.size());
                // The neighbours are looked up in the old paragraph, not in `out`, so an earlier
                // replacement cannot change whether this word stands alone.
                if (!same || joins(paragraph, begin - 1, -1) || joins(paragraph, end, 1))
                    continue;
                for (std::uint16_t code : renames[r].to)
                    out.push_back({ code });
                // The same index may be added several times; plan relies on the list growing to
                // know that this paragraph changed.
                matched.push_back(r);
                i += from.size();
                found = true;
            }
            if (!found)
                out.push_back(paragraph[i++]);
        }
        return out;
    }

    // Fills lines greedily: the blanks at both ends stay as they are, the breaks between words are
    // dissolved, and a new one goes in where the next word would pass `width`. A word is never
    // split, so one wider than the line stands on a line of its own and overruns it.
    Units laidParagraph(const Units& paragraph, std::size_t width)
    {
        if (width == 0 || std::any_of(paragraph.begin(), paragraph.end(), placesCursor))
            return paragraph;
        const auto blank = [](const Unit& u) { return isSpace(u) || isLineBreak(u); };
        std::size_t begin = 0;
        while (begin < paragraph.size() && blank(paragraph[begin]))
            ++begin;
        std::size_t end = paragraph.size();
        while (end > begin && blank(paragraph[end - 1]))
            --end;
        // A paragraph of blanks alone has no word to lay.
        if (begin == end)
            return paragraph;

        // The paragraph's first inner break keeps its kind when the lines are filled anew; without
        // one, a plain line break is used.
        std::uint16_t firstBreak = TradeDialogue::kLineBreak;
        const auto first = std::find_if(paragraph.begin() + static_cast<std::ptrdiff_t>(begin),
            paragraph.begin() + static_cast<std::ptrdiff_t>(end), isLineBreak);
        if (first != paragraph.begin() + static_cast<std::ptrdiff_t>(end))
            firstBreak = (*first)[0];
        // Breaks among the leading blanks have already used up lines, so they count: after one of
        // them, the first new break is a scroll.
        std::size_t breaks = static_cast<std::size_t>(std::count_if(paragraph.begin(),
            paragraph.begin() + static_cast<std::ptrdiff_t>(begin), isLineBreak));

        Units out(paragraph.begin(), paragraph.begin() + static_cast<std::ptrdiff_t>(begin));
        std::size_t line = 0;
        bool lineEmpty = true;
        std::size_t i = begin;
        while (i < end) {
            // The gap before the next word: spaces kept as they are while the
            // words share a line; one space where a line break was.
            Units gap;
            // If the gap held a break, its blanks collapse to one space, so words from two old
            // lines can share a new one. Otherwise runs of spaces keep their length.
            bool gapBreaks = false;
            while (i < end && blank(paragraph[i])) {
                gapBreaks = gapBreaks || isLineBreak(paragraph[i]);
                gap.push_back(paragraph[i++]);
            }
            if (gapBreaks)
                gap = { { TradeDialogue::kSpace } };
            Units word;
            std::size_t wordWidth = 0;
            // Controls are not blank, so they stay attached to the word they touch, and a variable
            // adds its counted width to it.
            while (i < end && !blank(paragraph[i])) {
                wordWidth += widthOf(paragraph[i]);
                word.push_back(paragraph[i++]);
            }
            // A word of controls that print nothing (a Yes/No prompt) ends the
            // text before it: it never starts a line of its own unless it did.
            const bool bare = wordWidth == 0;
            // Holds for the first word alone. `begin` is not a blank, so that word has no gap to
            // lose.
            if (lineEmpty) {
                line = wordWidth;
                lineEmpty = false;
            } else if (bare && !gapBreaks) {
                // Its space only while the line still has room for it.
                if (line + gap.size() <= width) {
                    // The control itself is put out below either way. On a full line its space is
                    // dropped rather than allowed to force a break.
                    out.insert(out.end(), gap.begin(), gap.end());
                    line += gap.size();
                }
            } else if (line + gap.size() + wordWidth <= width && !(bare && gapBreaks)) {
                // At width 38, a line of 30 with a gap of 1 takes a word of 7, as 30 + 1 + 7 = 38,
                // but a word of 8 makes 39 and goes to the next line. A bare word that followed a
                // break is kept out of this branch, so that it starts a line again.
                out.insert(out.end(), gap.begin(), gap.end());
                line += gap.size() + wordWidth;
            } else {
                // The gap is replaced by the break, so no space is left at the end of the line.
                // From the second break on it is a scroll, whatever the old text had there.
                out.push_back({ breaks == 0 ? firstBreak : TradeDialogue::kScroll });
                ++breaks;
                line = wordWidth;
            }
            out.insert(out.end(), word.begin(), word.end());
        }
        // Trailing blanks go back unmeasured and with their own kinds of break.
        out.insert(
            out.end(), paragraph.begin() + static_cast<std::ptrdiff_t>(end), paragraph.end());
        return out;
    }

    // Counts the wide space too, which laidParagraph, going by isSpace, treats as part of a word.
    bool breaksHere(const Unit& unit)
    {
        return isSpace(unit) || isCode(unit, TradeDialogue::kWideSpace);
    }

    // Characters on the longest line of any text of the bank.
    std::size_t longestLine(const std::vector<Codes>& texts)
    {
        std::size_t longest = 0;
        for (const Codes& text : texts) {
            std::size_t line = 0;
            for (const Unit& unit : unitsOf(text)) {
                // Each unit is added to the line and compared at once, so a last line without a
                // break after it counts too. Variables count at kVariableWidth here as in the
                // layout, which keeps the limit and the lines measured against it comparable.
                if (isLineBreak(unit) || isParagraph(unit))
                    line = 0;
                else
                    longest = std::max(longest, line += widthOf(unit));
            }
        }
        return longest;
    }

    // `paragraph` with a break put in only where a line grew past `limit`:
    // at its last space that keeps the line within it, else before the
    // character that passes it. Where a break went in, the paragraph's first
    // break stays of its kind and the later ones scroll, so a box of two
    // lines still shows them all.
    Units brokenWhereLong(const Units& paragraph, std::size_t limit)
    {
        // A limit of 0 means there is nothing to measure against, as in a bank whose texts print
        // nothing.
        if (limit == 0 || std::any_of(paragraph.begin(), paragraph.end(), placesCursor))
            return paragraph;
        Units out;
        bool inserted = false;
        std::size_t line = 0;
        std::optional<std::size_t> lastSpace; // in `out`
        // The width that moves to the next line if the break replaces the last space.
        std::size_t widthAfterSpace = 0;
        for (const Unit& unit : paragraph) {
            if (isLineBreak(unit)) {
                out.push_back(unit);
                line = 0;
                // A space before this break belongs to a finished line and must not be chosen for
                // a later one.
                lastSpace.reset();
                continue;
            }
            const std::size_t width = widthOf(unit);
            // With a limit of 10, "ABCD EFGHI" fills the line; a J would make 11, so the space
            // becomes a break, the line restarts at 5 for "EFGHI", and J brings it to 6. A unit at
            // the start of a line is never pushed down, even if it is wider than the limit, and
            // units of no width never cause a break.
            if (line > 0 && width > 0 && line + width > limit) {
                inserted = true;
                if (lastSpace) {
                    // The space is overwritten in place, so the indexes in `out` stay right. Both
                    // kinds of inserted break are provisional scrolls: the pass at the end settles
                    // which one takes the first break's kind.
                    out[*lastSpace] = { TradeDialogue::kScroll };
                    line = widthAfterSpace;
                } else {
                    out.push_back({ TradeDialogue::kScroll });
                    line = 0;
                }
                // The break has used this space up; the next one must be found on the new line.
                lastSpace.reset();
            }
            if (breaksHere(unit)) {
                lastSpace = out.size();
                widthAfterSpace = 0;
            } else if (lastSpace) {
                widthAfterSpace += width;
            }
            line += width;
            out.push_back(unit);
        }
        // A rename that still fits changes no break, neither its place nor its kind.
        if (!inserted)
            return paragraph;
        const auto printed = [](const Unit& u) { return widthOf(u) > 0; };
        const auto firstPrinted = std::find_if(out.begin(), out.end(), printed);
        // base() of the reverse iterator points one past the last printed unit, so the loop below
        // covers the printed stretch and leaves breaks before and after it alone.
        const auto lastPrinted = std::find_if(out.rbegin(), out.rend(), printed).base();
        std::uint16_t first = TradeDialogue::kLineBreak;
        // Looks in the old paragraph, because `out` may now have an inserted break ahead of the
        // original first one. A break with nothing printed before it does not count.
        for (auto it = paragraph.begin(); it != paragraph.end(); ++it) {
            if (isLineBreak(*it) && std::any_of(paragraph.begin(), it, printed)) {
                first = (*it)[0];
                break;
            }
        }
        bool seen = false;
        // The first break between printed units takes the kind found above, and the later ones
        // become scrolls, whether they were inserted or already there.
        for (auto it = firstPrinted; it < lastPrinted; ++it) {
            if (isLineBreak(*it)) {
                *it = { seen ? TradeDialogue::kScroll : first };
                seen = true;
            }
        }
        return out;
    }

    std::optional<Codes> wordCodes(const std::string& word, std::string& problem)
    {
        std::string why;
        auto codes = TextCodec::encode(word, why);
        if (!codes)
            problem = "The species word \"" + word + "\" cannot be written: " + why + ".";
        return codes;
    }

} // namespace

// Widths are in the units of widthOf. 0 stands for no known rule and makes plan use
// brokenWhereLong in place of laidParagraph.
std::size_t TradeDialogue::lineWidth(const GameInfo& game)
{
    if (game.languageCode == "JPN" || game.languageCode == "KOR")
        return 0;
    return game.family == GameFamily::HeartGoldSoulSilver ? 36 : 38;
}

std::optional<TradeDialogue> TradeDialogue::plan(const GameInfo& game, int record, int bank,
    const Bytes& bytes, const Species& before, const Species& after, std::string& problem)
{
    // The position of `bank` among the record's banks is needed as well as its number, because the
    // table of foreign texts is keyed by position.
    const DialogueBanks banks = game.dialogueOf(record);
    int slot = -1;
    for (int s = 0; s < banks.count; ++s) {
        if (banks.banks[static_cast<std::size_t>(s)] == bank)
            slot = s;
    }
    if (slot < 0) {
        problem = "Message bank " + std::to_string(bank) + " holds none of the dialogue of trade "
            + std::to_string(record + 1) + " of " + std::string(game.displayName) + ".";
        return std::nullopt;
    }
    std::string why;
    auto file = MessageFile::decode(bytes.data(), bytes.size(), why);
    if (!file) {
        problem = "Message bank " + std::to_string(bank) + " cannot be read: " + why;
        return std::nullopt;
    }
    TradeDialogue dialogue(std::move(*file));

    // A loan asks for nothing: its texts can only mean the species it lends.
    const Place* place = PlaceTable::find(game.family, record);
    // A record without a place counts as an ordinary trade.
    const bool loan = place && place->kind == PlaceKind::Loan;

    // Both species are renamed in one pass, so a swap of the two stays a swap.
    std::vector<Rename> renames;
    const std::pair<const std::string*, const std::string*> roles[]
        = { { &before.offered, &after.offered }, { &before.requested, &after.requested } };
    for (const auto& [from, to] : roles) {
        // For a loan the role is told by its address and not by its word, since the lent species
        // may have the same word as the requested one.
        if (*from == *to || from->empty() || (loan && from == &before.requested))
            continue;
        const auto fromCodes = wordCodes(*from, problem);
        const auto toCodes = wordCodes(*to, problem);
        if (!fromCodes || !toCodes)
            return std::nullopt;
        // An empty replacement would delete the name from the sentences, so the whole plan fails
        // instead.
        if (toCodes->empty()) {
            problem = "The new species has no word to put in place of " + *from + ".";
            return std::nullopt;
        }
        // Both roles had the same word. One rename serves for both, and it is ambiguous if they
        // now lead to different words.
        const auto same = std::find_if(
            renames.begin(), renames.end(), [&](const Rename& r) { return r.from == *fromCodes; });
        if (same != renames.end()) {
            same->ambiguous = same->ambiguous || same->to != *toCodes;
            continue;
        }
        // Covers the case the merge above cannot see: with both species A before, and B offered
        // and A requested after, the unchanged role is skipped and a single rename A to B remains.
        // An A in the text may still mean the requested one, so it is marked. If both become B,
        // the meaning does not matter.
        const bool otherHadIt = !loan && before.offered == before.requested;
        renames.push_back({ *fromCodes, *toCodes, otherHadIt && after.offered != after.requested });
    }
    // The longer word first, where one word begins another.
    std::stable_sort(renames.begin(), renames.end(),
        [](const Rename& a, const Rename& b) { return a.from.size() > b.from.size(); });
    // With nothing to rename, the plan is valid and lists no texts.
    if (renames.empty())
        return dialogue;

    const std::size_t width = lineWidth(game);
    // A reference into the dialogue's own file, which stays unchanged while texts_ grows.
    const std::vector<Codes>& texts = dialogue.file_.texts();
    // Where no width rule is known, the bank's own longest line is the limit.
    const std::size_t limit = width == 0 ? longestLine(texts) : 0;
    for (std::size_t entry = 0; entry < texts.size(); ++entry) {
        std::vector<Units> paragraphs = paragraphsOf(unitsOf(texts[entry]));
        std::vector<std::size_t> matched;
        for (Units& paragraph : paragraphs) {
            const std::size_t found = matched.size();
            Units changed = renamed(paragraph, renames, matched);
            // Paragraphs without a match are not laid again, so they keep their codes exactly,
            // even beside a changed one in the same text.
            if (matched.size() > found)
                paragraph = width ? laidParagraph(changed, width) : brokenWhereLong(changed, limit);
        }
        if (matched.empty())
            continue;
        Text text;
        text.entry = entry;
        text.before = texts[entry];
        text.after = codesOf(joined(paragraphs));
        text.shownBefore = shown(text.before);
        text.shownAfter = shown(text.after);
        const auto ambiguous = std::find_if(
            matched.begin(), matched.end(), [&](std::size_t r) { return renames[r].ambiguous; });
        // The list of foreign texts is asked first, so its more specific note wins over the one
        // about ambiguity. Only a text that passes both tests is marked as the trade's own.
        if (const ForeignText* foreign = foreignText(game.family, record, slot, entry)) {
            text.note = foreign->note;
        } else if (ambiguous != matched.end()) {
            text.note = "It names " + TextCodec::decode(renames[*ambiguous].from)
                + ", which both species of the trade were: which one it means cannot be told.";
        } else {
            text.own = true;
        }
        dialogue.texts_.push_back(std::move(text));
    }
    return dialogue;
}

// In rising order of entry, as plan adds them, and in the form rewritten takes.
std::vector<std::size_t> TradeDialogue::ownEntries() const
{
    std::vector<std::size_t> entries;
    for (const Text& text : texts_) {
        if (text.own)
            entries.push_back(text.entry);
    }
    return entries;
}

// Entries that plan did not list are ignored, and naming one twice does no harm. The object stays
// as it is, so different choices can be tried from one plan.
TradeDialogue::Bytes TradeDialogue::rewritten(const std::vector<std::size_t>& entries) const
{
    std::vector<Codes> texts = file_.texts();
    bool changed = false;
    for (const Text& text : texts_) {
        if (std::find(entries.begin(), entries.end(), text.entry) == entries.end()
            || text.after == text.before)
            continue;
        texts[text.entry] = text.after;
        changed = true;
    }
    // With no text changed, the bank's bytes are returned without being encoded again.
    if (!changed)
        return file_.bytes();
    std::size_t overflow = 0;
    // If relaid gives no bytes, the whole bank is encoded anew with the key it had.
    if (auto inPlace = file_.relaid(texts, overflow))
        return *inPlace;
    return MessageFile::encode(texts, file_.key());
}

// Makes controls and breaks visible: a control with command 0x0203 and parameters 5 and 7 shows as
// "{0203 5, 7}". The result is for reading; nothing here turns it back into codes.
std::string TradeDialogue::shown(const Codes& codes)
{
    std::string out;
    for (const Unit& unit : unitsOf(codes)) {
        if (isControl(unit)) {
            char number[16];
            out += '{';
            if (unit.size() > 1) {
                std::snprintf(number, sizeof number, "%04X", unit[1]);
                out += number;
            }
            // Index 2 is the parameter count and is left out, as the list itself shows it.
            for (std::size_t k = 3; k < unit.size(); ++k)
                out += (k == 3 ? " " : ", ") + std::to_string(unit[k]);
            out += '}';
        } else if (isCode(unit, kLineBreak)) {
            // The three breaks are written as a backslash and a letter, two visible characters, so
            // the result stays on one line.
            out += "\\n";
        } else if (isParagraph(unit)) {
            out += "\\r";
        } else if (isCode(unit, kScroll)) {
            out += "\\f";
        } else {
            out += TextCodec::decode(unit);
        }
    }
    return out;
}

// Unlike plan, this lays every paragraph, whether or not a name in it changed, so lines broken
// short of `width` are filled up as well. A width of 0 returns the text as it was.
TradeDialogue::Codes TradeDialogue::laidOut(const Codes& text, std::size_t width)
{
    std::vector<Units> paragraphs = paragraphsOf(unitsOf(text));
    for (Units& paragraph : paragraphs)
        paragraph = laidParagraph(paragraph, width);
    return codesOf(joined(paragraphs));
}

} // namespace quendle
