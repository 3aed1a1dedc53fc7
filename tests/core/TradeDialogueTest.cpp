// ours
#include "TradeDialogue.h"
#include "DataFile.h"
#include "GameTable.h"
#include "MessageFile.h"
#include "ShippedFiles.h"
#include "TextCodec.h"

// std
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace quendle {
namespace {

    using Bytes = std::vector<std::uint8_t>;
    using Codes = MessageFile::Codes;
    using Species = TradeDialogue::Species;

    // Text in the notation of shown(): \n, \r, \f and {HHHH p, p}.
    Codes codes(const std::string& text)
    {
        Codes out;
        std::string plain;
        const auto flush = [&] {
            std::string problem;
            const auto encoded = TextCodec::encode(plain, problem);
            EXPECT_TRUE(encoded.has_value()) << problem;
            out.insert(out.end(), encoded->begin(), encoded->end());
            plain.clear();
        };
        for (std::size_t i = 0; i < text.size();) {
            if (text[i] == '\\') {
                flush();
                const char c = text[i + 1];
                out.push_back(c == 'n' ? 0xE000 : c == 'r' ? 0x25BC : 0x25BD);
                i += 2;
            } else if (text[i] == '{') {
                flush();
                const std::size_t close = text.find('}', i);
                std::stringstream inner(text.substr(i + 1, close - i - 1));
                std::string command;
                inner >> command;
                Codes params;
                std::string param;
                while (inner >> param)
                    params.push_back(static_cast<std::uint16_t>(std::stoul(param)));
                out.push_back(0xFFFE);
                out.push_back(static_cast<std::uint16_t>(std::stoul(command, nullptr, 16)));
                out.push_back(static_cast<std::uint16_t>(params.size()));
                out.insert(out.end(), params.begin(), params.end());
                i = close + 1;
            } else {
                plain += text[i++];
            }
        }
        flush();
        return out;
    }

    const GameInfo& game(const char* code) { return *GameTable::find(code); }

    MessageFile decoded(const Bytes& bytes)
    {
        std::string problem;
        auto file = MessageFile::decode(bytes.data(), bytes.size(), problem);
        EXPECT_TRUE(file.has_value()) << problem;
        return file.value();
    }

    TradeDialogue planned(const GameInfo& row, int record, int bank, const Bytes& bytes,
        const Species& before, const Species& after)
    {
        std::string problem;
        auto dialogue = TradeDialogue::plan(row, record, bank, bytes, before, after, problem);
        EXPECT_TRUE(dialogue.has_value()) << problem;
        return dialogue.value();
    }

    std::vector<std::size_t> entriesOf(const TradeDialogue& dialogue)
    {
        std::vector<std::size_t> entries;
        for (const auto& text : dialogue.texts())
            entries.push_back(text.entry);
        return entries;
    }

    // The stored (encrypted) bytes of text `i`, end mark included: the same
    // wherever the text lies, as the key depends on its number only.
    Bytes storedText(const Bytes& bytes, std::size_t i)
    {
        const MessageFile file = decoded(bytes);
        const auto& entry = file.entries()[i];
        return Bytes(bytes.begin() + entry.offset, bytes.begin() + entry.offset + 2 * entry.length);
    }

    // Every text but those of `changed` lies in `after` exactly as in `before`.
    void expectOthersStored(
        const Bytes& before, const Bytes& after, const std::set<std::size_t>& changed)
    {
        const std::size_t count = decoded(before).texts().size();
        ASSERT_EQ(decoded(after).texts().size(), count);
        for (std::size_t i = 0; i < count; ++i) {
            if (!changed.count(i)) {
                EXPECT_EQ(storedText(after, i), storedText(before, i)) << "text " << i;
            }
        }
    }

    std::vector<Codes> controlsOf(const Codes& text)
    {
        std::vector<Codes> controls;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != 0xFFFE || i + 2 >= text.size())
                continue;
            const std::size_t end = std::min(text.size(), i + 3 + text[i + 2]);
            controls.emplace_back(text.begin() + static_cast<std::ptrdiff_t>(i),
                text.begin() + static_cast<std::ptrdiff_t>(end));
            i = end - 1;
        }
        return controls;
    }

    // Each paragraph of `shown` that names `word`, so was laid anew, has lines
    // of at most `width` characters; the only buffer variables in the shipped
    // banks are of commands 01nn, counted at ten.
    void expectLaidWithin(const std::string& shown, const std::string& word, std::size_t width)
    {
        std::size_t start = 0;
        while (start <= shown.size()) {
            std::size_t end = shown.find("\\r", start);
            if (end == std::string::npos)
                end = shown.size();
            const std::string paragraph = shown.substr(start, end - start);
            start = end + 2;
            if (paragraph.find(word) == std::string::npos)
                continue;
            std::size_t line = 0;
            for (std::size_t i = 0; i < paragraph.size();) {
                if (paragraph[i] == '\\') {
                    line = 0;
                    i += 2;
                    continue;
                }
                if (paragraph[i] == '{') {
                    line += paragraph.compare(i, 3, "{01") == 0 ? 10 : 0;
                    i = paragraph.find('}', i) + 1;
                } else {
                    line += (static_cast<unsigned char>(paragraph[i]) & 0xC0) != 0x80;
                    ++i;
                }
                EXPECT_LE(line, width) << paragraph;
            }
        }
    }

    TEST(TradeDialogueTest, DiamondFirstTradeRewritesExactlyTheTextsNamingTheSpecies)
    {
        const Bytes bank = ShippedFiles::file("dp_msg_0067.bin");
        const TradeDialogue dialogue
            = planned(game("ADAE"), 0, 67, bank, { "ABRA", "MACHOP" }, { "PIKACHU", "MACHOP" });

        ASSERT_EQ(entriesOf(dialogue), (std::vector<std::size_t> { 0, 1 }));
        EXPECT_EQ(dialogue.ownEntries(), (std::vector<std::size_t> { 0, 1 }));
        const auto& first = dialogue.texts()[0];
        EXPECT_EQ(first.shownBefore,
            "Listen, listen. Do you have a Pokémon\\ncalled MACHOP?\\rWould you be willing to "
            "trade your\\nMACHOP for my ABRA?");
        EXPECT_EQ(first.after,
            codes("Listen, listen. Do you have a Pokémon\\ncalled MACHOP?\\rWould you be willing "
                  "to trade your\\nMACHOP for my PIKACHU?"));
        EXPECT_EQ(first.shownAfter, TradeDialogue::shown(first.after));
        // Only the paragraph that changed is laid anew: the shipped break
        // before MACHOP stays although the line would hold it.
        EXPECT_EQ(dialogue.texts()[1].after,
            codes("Be nice to my PIKACHU!\\rI’ll be sure to look after your\\nMACHOP in return!"));

        const Bytes out = dialogue.rewritten(dialogue.ownEntries());
        // Two names three characters longer: twelve bytes more than the bank holds.
        ASSERT_EQ(out.size(), bank.size() + 12);
        EXPECT_EQ(dialogue.size(), bank.size());
        const MessageFile file = decoded(out);
        EXPECT_EQ(file.key(), decoded(bank).key());
        EXPECT_EQ(file.texts()[0], first.after);
        EXPECT_EQ(file.texts()[1], dialogue.texts()[1].after);
        expectOthersStored(bank, out, { 0, 1 });
    }

    TEST(TradeDialogueTest, DiamondPosterIsListedAsNotTheTradesAndLeftUnlessAsked)
    {
        const Bytes bank = ShippedFiles::file("dp_msg_0584.bin");
        const TradeDialogue dialogue = planned(
            game("ADAE"), 3, 584, bank, { "MAGIKARP", "FINNEON" }, { "CHARMANDER", "FINNEON" });

        ASSERT_EQ(entriesOf(dialogue), (std::vector<std::size_t> { 2, 3, 7 }));
        EXPECT_EQ(dialogue.ownEntries(), (std::vector<std::size_t> { 2, 3 }));
        const auto& poster = dialogue.texts()[2];
        EXPECT_FALSE(poster.own);
        EXPECT_NE(poster.note.find("poster"), std::string::npos);
        // A longer name pushes "from" to the next line.
        EXPECT_EQ(dialogue.texts()[1].after,
            codes("Danke schon, arigato, gracias,\\nand what-have-you!\\rThat CHARMANDER, it "
                  "accompanied me\\nfrom the country of my birth.\\rBe good to it, I beseech "
                  "you!"));

        const Bytes byDefault = dialogue.rewritten(dialogue.ownEntries());
        expectOthersStored(bank, byDefault, { 2, 3 });
        EXPECT_EQ(decoded(byDefault).texts()[7], decoded(bank).texts()[7]);

        // Asked for, the poster gets the name with its columns kept: lines
        // placed by cursor controls are not laid anew.
        const Bytes asked = dialogue.rewritten({ 2, 3, 7 });
        EXPECT_EQ(decoded(asked).texts()[7],
            codes("It’s a poster that lists the names\\nof Pokémon.\\rThe world-traveling "
                  "Meister’s\\nfavorite Pokémon list.\\rEKANS{0203 70}PIKACHU{0203 "
                  "140}PSYDUCK\\nPONYTA{0203 70}STARYU{0203 140}CHARMANDER\\fWOBBUFFET{0203 "
                  "70}HERACROSS{0203 140}SNEASEL\\fTEDDIURSA{0203 70}HOUNDOUR{0203 "
                  "140}WINGULL\\fSLAKOTH{0203 70}ROSELIA"));
        expectOthersStored(bank, asked, { 2, 3, 7 });
    }

    TEST(TradeDialogueTest, HeartGoldLaysLinesToThirtySixAndKeepsTheControls)
    {
        const Bytes bank = ShippedFiles::file("hgss_msg_0047.bin");
        const TradeDialogue dialogue = planned(
            game("IPKE"), 11, 47, bank, { "RHYHORN", "BONSLY" }, { "DIGLETT", "TYRANITAR" });

        EXPECT_EQ(entriesOf(dialogue), (std::vector<std::size_t> { 11, 12, 15, 16, 17, 18 }));
        const auto text15 = std::find_if(dialogue.texts().begin(), dialogue.texts().end(),
            [](const TradeDialogue::Text& t) { return t.entry == 15; });
        // "Are you saying you’ll trade it for my" is 37 characters: one too
        // many for this family, so "my" starts the third line, which scrolls.
        EXPECT_EQ(text15->after,
            codes("Brock: I am looking for TYRANITAR.\\nAre you saying you’ll trade it "
                  "for\\fmy DIGLETT? {0200 0}"));
        const auto text11 = std::find_if(dialogue.texts().begin(), dialogue.texts().end(),
            [](const TradeDialogue::Text& t) { return t.entry == 11; });
        // The player's name counts as ten characters.
        EXPECT_EQ(text11->after,
            codes("Brock: Hi, {0103 0, 0}! Have you seen\\na Pokémon called TYRANITAR?\\rThey "
                  "say you have to get it from\\nan Egg...\\rI am having a hard time finding "
                  "one.\\nIf you happen to have a TYRANITAR,\\fcould you trade it for my "
                  "DIGLETT? {0200 0}"));
        for (const auto& text : dialogue.texts())
            EXPECT_EQ(controlsOf(text.after), controlsOf(text.before)) << "text " << text.entry;

        // The cave's DIGLETT, named before the trade gave that name, is not
        // the trade's when the trade's DIGLETT changes again.
        const Bytes once = dialogue.rewritten(dialogue.ownEntries());
        const TradeDialogue again = planned(
            game("IPKE"), 11, 47, once, { "DIGLETT", "TYRANITAR" }, { "ONIX", "TYRANITAR" });
        ASSERT_FALSE(again.texts().empty());
        EXPECT_EQ(again.texts().front().entry, 0u);
        EXPECT_FALSE(again.texts().front().own);
        EXPECT_EQ(again.ownEntries(), (std::vector<std::size_t> { 11, 12, 15, 16, 17 }));
    }

    // A prompt ends the text it follows: it stays on that line even where the
    // longer species word fills it, and only the space before it goes.
    TEST(TradeDialogueTest, APromptStaysOnTheLineOfTheTextItEnds)
    {
        const Bytes bank = ShippedFiles::file("hgss_msg_0047.bin");
        const TradeDialogue dialogue = planned(
            game("IPKE"), 11, 47, bank, { "RHYHORN", "BONSLY" }, { "METAGROSS", "BONSLY" });
        for (const std::size_t entry : { 11u, 12u }) {
            const auto text = std::find_if(dialogue.texts().begin(), dialogue.texts().end(),
                [&](const TradeDialogue::Text& t) { return t.entry == entry; });
            ASSERT_NE(text, dialogue.texts().end());
            const std::string shown = text->shownAfter;
            EXPECT_NE(
                shown.find("\\fcould you trade it for my METAGROSS?{0200 0}"), std::string::npos)
                << shown;
        }
    }

    // Kenya's loan asks for nothing: the species his text names is the one he
    // lends, and it is renamed unasked.
    TEST(TradeDialogueTest, ALoansTextIsRenamedByDefault)
    {
        const Bytes bank = ShippedFiles::file("hgss_msg_0388.bin");
        const TradeDialogue dialogue = planned(
            game("IPKE"), 7, 388, bank, { "SPEAROW", "SPEAROW" }, { "PIDGEY", "SPEAROW" });
        EXPECT_EQ(dialogue.ownEntries(), (std::vector<std::size_t> { 4 }));
        EXPECT_EQ(
            dialogue.texts().at(0).shownAfter, "{0103 0, 0} received the PIDGEY with\\nMail!");
        // Whatever the record asks for is never said.
        const TradeDialogue asked = planned(
            game("IPKE"), 7, 388, bank, { "SPEAROW", "SPEAROW" }, { "SPEAROW", "PIDGEY" });
        EXPECT_TRUE(asked.texts().empty());
    }

    // Every shipped bank, held against the decoded listing: the texts found
    // naming a species are exactly those the listing says name it, and a
    // rewrite keeps every other text stored as it was, every control, every
    // paragraph, and each relaid line within the family's width.
    TEST(TradeDialogueTest, EveryShippedBankFindsWhatTheListingNames)
    {
        struct Listing {
            const char* file;
            const char* gameCode;
            const char* prefix;
        };
        for (const Listing listing : { Listing { "tools/data/dialogue-dp.txt", "ADAE", "dp_msg_" },
                 Listing { "tools/data/dialogue-pt.txt", "CPUE", "pt_pl_msg_" },
                 Listing { "tools/data/dialogue-hgss.txt", "IPKE", "hgss_msg_" } }) {
            const GameInfo& row = game(listing.gameCode);
            const std::size_t width = TradeDialogue::lineWidth(row);
            // bank -> species -> entries naming it
            std::map<int, std::map<std::string, std::set<std::size_t>>> named;
            std::map<int, int> recordOf;
            for (const auto& r : DataFile::rows(listing.file)) {
                const int bank = std::stoi(r[0]);
                recordOf[bank] = std::stoi(r[2]);
                named[bank];
                std::stringstream words(r[3]);
                std::string word;
                while (std::getline(words, word, ',')) {
                    if (word != "-")
                        named[bank][word].insert(std::stoul(r[1]));
                }
            }
            for (const auto& [bank, species] : named) {
                char name[32];
                std::snprintf(name, sizeof name, "%s%04d.bin", listing.prefix, bank);
                const Bytes bytes = ShippedFiles::file(name);
                for (const auto& [word, entries] : species) {
                    SCOPED_TRACE(std::string(name) + " " + word);
                    const TradeDialogue dialogue = planned(
                        row, recordOf[bank], bank, bytes, { word, "" }, { "MR. MIME", "" });
                    const auto found = entriesOf(dialogue);
                    EXPECT_EQ(std::set<std::size_t>(found.begin(), found.end()), entries);

                    const Bytes out = dialogue.rewritten(found);
                    expectOthersStored(bytes, out, entries);
                    for (const auto& text : dialogue.texts()) {
                        EXPECT_EQ(controlsOf(text.after), controlsOf(text.before));
                        EXPECT_EQ(std::count(text.after.begin(), text.after.end(), 0x25BC),
                            std::count(text.before.begin(), text.before.end(), 0x25BC));
                        EXPECT_EQ(decoded(out).texts()[text.entry], text.after);
                        if (text.shownAfter.find("{0203") == std::string::npos)
                            expectLaidWithin(text.shownAfter, "MR. MIME", width);
                    }
                }
            }
        }
    }

    TEST(TradeDialogueTest, ShownTextIsTheListingsNotation)
    {
        for (const auto& [listing, prefix] :
            { std::pair { "tools/data/dialogue-dp.txt", "dp_msg_" },
                std::pair { "tools/data/dialogue-pt.txt", "pt_pl_msg_" },
                std::pair { "tools/data/dialogue-hgss.txt", "hgss_msg_" } }) {
            for (const auto& r : DataFile::rows(listing)) {
                if (r.size() < 5 || r[4].find('{') != std::string::npos)
                    continue;
                char name[32];
                std::snprintf(name, sizeof name, "%s%04d.bin", prefix, std::stoi(r[0]));
                const Bytes bytes = ShippedFiles::file(name);
                EXPECT_EQ(TradeDialogue::shown(decoded(bytes).texts()[std::stoul(r[1])]), r[4]);
            }
        }
    }

    // A bank holding `texts`, standing in for the one of D/P's first trade.
    Bytes bankOf(const std::vector<std::string>& texts)
    {
        std::vector<Codes> coded;
        for (const auto& text : texts)
            coded.push_back(codes(text));
        return MessageFile::encode(coded, 0x641B);
    }

    TEST(TradeDialogueTest, NamesStandOnlyAsWholeWords)
    {
        const Bytes bank = bankOf({ "PORYGON-Z and PORYGON2 are no PORYGONS.", "MACHOKE!",
            "A PORYGON? My PORYGON’s, PORYGON.", "NPORYGON, PORYGONé, PORYGON-type" });
        const TradeDialogue dialogue
            = planned(game("ADAE"), 0, 67, bank, { "PORYGON", "MACHOP" }, { "EEVEE", "ONIX" });
        ASSERT_EQ(entriesOf(dialogue), (std::vector<std::size_t> { 2 }));
        EXPECT_EQ(dialogue.texts()[0].after, codes("A EEVEE? My EEVEE’s, EEVEE."));
    }

    TEST(TradeDialogueTest, BothSpeciesChangeInOnePass)
    {
        const Bytes bank = bankOf({ "Trade your MACHOP for my ABRA?" });
        const TradeDialogue swapped
            = planned(game("ADAE"), 0, 67, bank, { "ABRA", "MACHOP" }, { "MACHOP", "ABRA" });
        ASSERT_EQ(swapped.texts().size(), 1u);
        EXPECT_EQ(swapped.texts()[0].after, codes("Trade your ABRA for my MACHOP?"));
    }

    TEST(TradeDialogueTest, AWordBothSpeciesHadIsLeftToTheUser)
    {
        const Bytes bank = ShippedFiles::file("hgss_msg_0535.bin");
        const TradeDialogue one = planned(
            game("IPKE"), 10, 535, bank, { "PIKACHU", "PIKACHU" }, { "PIKACHU", "RAICHU" });
        EXPECT_EQ(entriesOf(one), (std::vector<std::size_t> { 12, 13, 15, 17 }));
        EXPECT_TRUE(one.ownEntries().empty());
        EXPECT_NE(one.texts()[0].note.find("PIKACHU"), std::string::npos);
        EXPECT_EQ(one.rewritten(one.ownEntries()), bank);

        // Both becoming the same species leaves nothing to tell apart.
        const TradeDialogue both = planned(
            game("IPKE"), 10, 535, bank, { "PIKACHU", "PIKACHU" }, { "RAICHU", "RAICHU" });
        EXPECT_EQ(both.ownEntries(), (std::vector<std::size_t> { 12, 13, 15, 17 }));
    }

    // With no width rule checked against the shipped text, a Japanese or
    // Korean line is broken only where it grows past the bank's longest line.
    TEST(TradeDialogueTest, JapaneseAndKoreanLinesBreakOnlyPastTheBanksLongest)
    {
        struct Case {
            const char* gameCode;
            std::vector<std::string> bank;
            const char* after;
        };
        const Case cases[] = {
            // A longer line elsewhere in the bank: the grown line still fits.
            { "ADAJ",
                { "my ABRA is here and there is a lot more\\nthan that",
                    "a line longer than any other of the bank, by far" },
                "my ALAKAZAM is here and there is a lot more\\nthan that" },
            // Past the longest: broken at its last space that fits, and the
            // break that followed now scrolls.
            { "ADAK", { "my ABRA is here and there is a lot more\\nthan that" },
                "my ALAKAZAM is here and there is a lot\\nmore\\fthan that" },
            { "CPUJ", { "ABRA ABRA ABRA\\nok" }, "ALAKAZAM\\nALAKAZAM\\fALAKAZAM\\fok" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.after);
            const TradeDialogue dialogue
                = planned(game(c.gameCode), 0, game(c.gameCode).dialogueOf(0).banks[0],
                    bankOf(c.bank), { "ABRA", "MACHOP" }, { "ALAKAZAM", "MACHOP" });
            ASSERT_EQ(dialogue.texts().size(), 1u);
            EXPECT_EQ(TradeDialogue::shown(dialogue.texts()[0].after),
                TradeDialogue::shown(codes(c.after)));
        }
    }

    TEST(TradeDialogueTest, BankStaysItsSizeWhileTheTextsFitIt)
    {
        const Bytes bank = bankOf({ "Give me a MACHOKE for my KADABRA.", "Nothing here." });
        const TradeDialogue dialogue
            = planned(game("ADAE"), 0, 67, bank, { "KADABRA", "MACHOKE" }, { "ABRA", "MACHOKE" });
        EXPECT_EQ(dialogue.rewritten({}), bank);
        const Bytes out = dialogue.rewritten(dialogue.ownEntries());
        ASSERT_EQ(out.size(), bank.size());
        EXPECT_EQ(decoded(out).texts()[0], codes("Give me a MACHOKE for my ABRA."));
        EXPECT_EQ(Bytes(out.end() - 6, out.end()), Bytes(6, 0));
        expectOthersStored(bank, out, { 0 });
    }

    TEST(TradeDialogueTest, RefusesWhatItCannotRead)
    {
        const Bytes bank = ShippedFiles::file("dp_msg_0067.bin");
        const Species before { "ABRA", "MACHOP" };
        const Species after { "PIKACHU", "MACHOP" };
        struct Case {
            const char* gameCode;
            int record;
            int bank;
            Bytes bytes;
            Species after;
            const char* says;
        };
        const Case cases[] = {
            { "ADAE", 0, 89, bank, after, "holds none of the dialogue of trade 1" },
            // Loans and the unused record have no bank at all.
            { "IPKE", 4, 562, bank, after, "holds none of the dialogue of trade 5" },
            { "ADAE", 0, 67, Bytes(bank.begin(), bank.begin() + 20), after, "cannot be read" },
            { "ADAE", 0, 67, bank, { "PIKA[CHU", "MACHOP" }, "cannot be written" },
            { "ADAE", 0, 67, bank, { "", "MACHOP" }, "no word" },
        };
        for (const Case& c : cases) {
            std::string problem;
            EXPECT_FALSE(TradeDialogue::plan(
                game(c.gameCode), c.record, c.bank, c.bytes, before, c.after, problem));
            EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
        }
        EXPECT_EQ(game("IPKE").dialogueOf(4).count, 0);
    }

    TEST(TradeDialogueTest, LaysParagraphsGreedily)
    {
        struct Case {
            const char* text;
            std::size_t width;
            const char* laid;
        };
        const Case cases[] = {
            // The third line of a paragraph scrolls.
            { "one two three four", 7, "one two\\nthree\\ffour" },
            // Where a paragraph's first break scrolled (a pause), so does its new one.
            { "Huh? That is it.\\fWhat a letdown...", 40, "Huh? That is it. What a letdown..." },
            { "Huh? That is it.\\fWhat a letdown...", 12,
                "Huh? That is\\fit. What a\\fletdown..." },
            // Paragraph breaks, spaces around them, and trailing breaks stay.
            { "A\\nB\\r  C\\nD \\n\\n", 10, "A B\\r  C D \\n\\n" },
            // Runs of spaces stay while their words share a line.
            { "A  B\\nC", 10, "A  B C" },
            // A word longer than the width has a line of its own.
            { "a ABCDEFGHIJKL b", 5, "a\\nABCDEFGHIJKL\\fb" },
            // A buffer variable counts as ten; other controls as nothing.
            { "{0101 1, 0} is it {0200 0}", 14, "{0101 1, 0} is\\nit {0200 0}" },
            // Lines placed by the cursor are kept.
            { "A{0203 70}B\\nC", 38, "A{0203 70}B\\nC" },
            { "same line", 0, "same line" },
        };
        for (const Case& c : cases)
            EXPECT_EQ(TradeDialogue::shown(TradeDialogue::laidOut(codes(c.text), c.width)),
                TradeDialogue::shown(codes(c.laid)))
                << c.text << " at " << c.width;
    }

} // namespace
} // namespace quendle
