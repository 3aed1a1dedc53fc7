#pragma once

// ours
#include "GameTable.h"
#include "MessageFile.h"

// std
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// What a trader says, kept in step with the trade's species. Given one of the
// banks that the game lists for a trade, it finds the texts naming a species
// that changes, works out each one's new text with its lines laid anew, and
// gives the bank's bytes with the chosen texts replaced. It only reads and
// makes bytes: placing a bank that grew is the caller's work.
//
// The games write species in dialogue as upper-case words ("my ABRA"), the
// ROM's own (PokemonWords gives them). A text
// names a species where those codes stand as a whole word: not inside a
// longer one (MACHOP is not named by MACHOKE, nor PORYGON by PORYGON-Z).
class TradeDialogue {
public:
    using Codes = MessageFile::Codes;
    using Bytes = std::vector<std::uint8_t>;

    // Codes that shape the text rather than print it.
    static constexpr std::uint16_t kLineBreak = 0xE000;
    // Waits for a press, then starts a fresh box: a paragraph.
    static constexpr std::uint16_t kParagraph = 0x25BC;
    // Waits for a press, then scrolls up one line: how a box of two lines
    // shows a third.
    static constexpr std::uint16_t kScroll = 0x25BD;
    // Starts a control: command, count of parameters, the parameters.
    static constexpr std::uint16_t kControl = 0xFFFE;
    static constexpr std::uint16_t kSpace = 0x01DE;
    // The Japanese text's full-width space, where its lines may break too.
    static constexpr std::uint16_t kWideSpace = 0x0001;
    // A buffer variable prints at most this many characters: the longest
    // Pokémon name or nickname, longer than any trainer name.
    static constexpr std::size_t kVariableWidth = 10;

    // A trade's two species as its dialogue writes them.
    struct Species {
        std::string offered; // what the trader gives
        std::string requested; // what the trader asks for
    };

    // A text of the bank that names a species that changes.
    struct Text {
        std::size_t entry = 0; // 0-based, in the bank
        // The trade's own words: rewritten unless the user says otherwise.
        // Other texts are only rewritten when the user asks.
        bool own = false;
        std::string note; // why a text that is not the trade's own is left
        Codes before;
        Codes after;
        std::string shownBefore; // as shown() writes them
        std::string shownAfter;
    };

    // Characters to a line of the game's text box; 0 where no width rule is
    // known (Japanese and Korean): there a line is broken only where it grows
    // past the longest line of its bank, and nowhere else.
    static std::size_t lineWidth(const GameInfo& game);

    // The texts of `bank`, one of the dialogue banks of trade `record`
    // (0-based) in `game`, that name a species of `before` that differs in
    // `after`. Both species are renamed in one pass, and only the paragraphs
    // where a name changed are laid anew (laidOut() at lineWidth()).
    //
    // A text is not the trade's own when it is one of the few known to name
    // species for another reason (D/P's poster), or when it names a word that
    // both species had before while they now differ: which one it means
    // cannot be told, and its after-text then takes the offered species' new
    // word, or the requested one's when only that changes. A loan asks for
    // nothing, so its texts name the species it lends and only that one is
    // renamed.
    //
    // None when the bank is not the record's, the bytes are not a message
    // file or a word has no codes; `problem` then says why.
    static std::optional<TradeDialogue> plan(const GameInfo& game, int record, int bank,
        const Bytes& bytes, const Species& before, const Species& after, std::string& problem);

    const std::vector<Text>& texts() const { return texts_; }
    // The entries of the trade's own texts: what changes unless told otherwise.
    std::vector<std::size_t> ownEntries() const;

    // The bank with the texts of `entries` rewritten and every other text as
    // it was. Of the same size while the texts fit it (the room left is
    // zeros at the end), larger otherwise, and the very bytes given when no
    // text changes. Entries that texts() does not list are ignored.
    Bytes rewritten(const std::vector<std::size_t>& entries) const;
    std::size_t size() const { return file_.bytes().size(); }

    // Codes as one line of text: characters as TextCodec decodes them, the
    // line break, paragraph and scroll as \n, \r and \f, and a control as its
    // command in hex with its parameters, e.g. {0101 1, 0}.
    static std::string shown(const Codes& codes);

    // `text` with the words of each paragraph laid anew, greedily, at most
    // `width` characters a line, breaking only at spaces. Paragraph breaks,
    // controls and the breaks and spaces before a paragraph's first word and
    // after its last stay as they are. A word of controls that print nothing
    // (a Yes/No prompt) stays on the line of the text it ends, whatever the
    // width, unless a break stood before it. A paragraph's first new line
    // break is of the kind its first one was; the later ones scroll. A paragraph that
    // places its words with a cursor control keeps its lines, and so does
    // every paragraph when `width` is 0.
    static Codes laidOut(const Codes& text, std::size_t width);

private:
    explicit TradeDialogue(MessageFile file)
        : file_(std::move(file))
    {
    }

    MessageFile file_;
    std::vector<Text> texts_;
};

} // namespace quendle
