// ours
#include "GameRomFixture.h"
#include "LittleEndian.h"
#include "MessageFile.h"
#include "NameRules.h"
#include "NarcBuilder.h"
#include "ShippedFiles.h"
#include "TextCodec.h"

// std
#include <algorithm>
#include <set>
#include <stdexcept>

namespace quendle {

namespace {

    // Builds test ROMs from a row of the game table. make runs builder, which fetches or composes
    // the two archives and sets them among neighbour files, then makes the same archives again to
    // work out where each record and the names bank landed. That only holds while the archives
    // depend on nothing but the row and the options. names and namesBank lean on each other in
    // opposite directions: in English the names are decoded from the shipped bank, in other
    // languages the bank is encoded from the names.
    constexpr std::uint32_t kJapanese = 1;
    constexpr std::uint32_t kEnglish = 2;
    constexpr std::uint32_t kKorean = 8;

    // Stand-in names, no game's own: each within 5 characters in kana and
    // Hangul, within 10 (nicknames) and 7 (trainers) in Western letters.
    const std::vector<std::string> kKanaNicknames { "ケーシィ", "ペラッチ", "ゴスゴス", "コイコイ",
        "ロッキー", "マッスル", "ビリー", "ドリス", "スプリン", "ラスティ", "ツボツボ", "ケンヤ",
        "マギー" };
    const std::vector<std::string> kKanaTrainers { "ヒラリー", "ノートン", "ミンディ", "マイスタ",
        "ルディ", "ホセ", "リチャド", "あやな", "スチュア", "ミカン", "カーク", "ウェブ",
        "ロレンゾ" };
    const std::vector<std::string> kHangulNicknames { "가람", "나래", "다온", "라온", "마루",
        "바다", "사랑", "아라", "자두", "차돌", "카라", "타미", "파랑" };
    const std::vector<std::string> kHangulTrainers { "하늘", "민수", "지영", "서준", "하준", "도윤",
        "시우", "지호", "예준", "유준", "수아", "지우", "서연" };
    const std::vector<std::string> kWesternNicknames { "Flöckchen", "Brömmel", "Zäpfchen", "Müsli",
        "Rocaille", "Señorito", "Bärbel", "Cœur", "Élan", "Grüßli", "Ñandú", "Ørsted", "Ædel" };
    const std::vector<std::string> kWesternTrainers { "Jürgen", "Käthe", "Björn", "Solène", "Íñigo",
        "Görel", "Mäx", "Zoë", "Renée", "Ôdile", "Jörg", "Anaïs", "Ürsel" };

    // Any language other than Japanese and Korean falls through to the Western lists. English
    // would too, but names answers for English before it gets here.
    const std::vector<std::string>& standIns(const GameInfo& game, bool trainers)
    {
        if (game.language == kJapanese)
            return trainers ? kKanaTrainers : kKanaNicknames;
        if (game.language == kKorean)
            return trainers ? kHangulTrainers : kHangulNicknames;
        return trainers ? kWesternTrainers : kWesternNicknames;
    }

    struct Member {
        std::uint32_t start; // from the archive's start
        std::uint32_t end;
    };

    // Where each member of an archive laid out as NarcBuilder and the games
    // lay them out lies.
    std::vector<Member> membersOf(const std::vector<std::uint8_t>& narc)
    {
        using N = NarcArchive;
        // Each section's size lies 4 bytes into it, so the start of the next one is found by
        // adding that size. Member entries count from the first byte after the GMIF section
        // header, so data is added to make them offsets from the archive's start.
        const std::uint32_t btaf = N::kHeaderSize;
        const std::uint32_t btafSize = LittleEndian::u32(narc.data() + btaf + 4);
        const std::uint32_t count = LittleEndian::u16(narc.data() + btaf + N::kSectionHeaderSize);
        const std::uint32_t btnf = btaf + btafSize;
        const std::uint32_t gmif = btnf + LittleEndian::u32(narc.data() + btnf + 4);
        const std::uint32_t data = gmif + N::kSectionHeaderSize;
        std::vector<Member> members;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* entry
                = narc.data() + btaf + N::kMemberTableHeaderSize + N::kMemberEntrySize * i;
            members.push_back(
                { data + LittleEndian::u32(entry), data + LittleEndian::u32(entry + 4) });
        }
        return members;
    }

    void setHeaderForm(std::vector<std::uint8_t>& narc, NarcArchive::HeaderForm form)
    {
        const bool swapped = form == NarcArchive::HeaderForm::Swapped;
        // Only the four bytes at 4 to 7 change, so sizes and member offsets are the same in both
        // forms. make relies on this when it looks up records in the default form. The values
        // match those NarcBuilder writes.
        LittleEndian::put16(narc.data() + 4, swapped ? 0xFEFF : 0xFFFE);
        LittleEndian::put16(narc.data() + 6, swapped ? 0x0001 : 0x0100);
    }

    const GameInfo* englishRowOf(Game game)
    {
        // Gives null when the game has no English row; messageArchive then leaves the species and
        // dialogue members as empty message files.
        for (const GameInfo* row = GameTable::begin(); row != GameTable::end(); ++row) {
            if (row->game == game && row->language == kEnglish)
                return row;
        }
        return nullptr;
    }

    std::string parentOf(const std::string& path)
    {
        // The slash stays on the directory, so parent and leaf join back into the path: "a/0/12"
        // gives "a/0/", and a path with no slash gives an empty string.
        const auto slash = path.rfind('/');
        return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }

    // Files of their own on both sides of `path` in its directory: for a
    // numbered file its neighbours by number, else names of its own.
    void addWithNeighbours(CartridgeBuilder& rom, std::set<std::string>& taken,
        const std::string& path, std::vector<std::uint8_t> bytes, std::uint32_t seed)
    {
        const std::string dir = parentOf(path);
        const std::string leaf = path.substr(dir.size());
        // all_of is true for an empty range, so the empty leaf is ruled out first; std::stol would
        // throw on it.
        const bool numbered = !leaf.empty()
            && std::all_of(leaf.begin(), leaf.end(), [](char c) { return c >= '0' && c <= '9'; });
        std::string before = leaf + ".before";
        std::string after = leaf + ".after";
        if (numbered) {
            const long n = std::stol(leaf);
            // Leaf "7" gets neighbours "6" and "8". Number 0 has none before it, and the empty
            // string makes the step below skip it.
            before = n > 0 ? std::to_string(n - 1) : std::string();
            after = std::to_string(n + 1);
        }
        // A neighbour gives way to a file that already has its path, as CartridgeBuilder should
        // get each path once from here. The main file doesn't give way: a clash there throws.
        auto add = [&](const std::string& p, std::vector<std::uint8_t> b) {
            if (taken.insert(p).second)
                rom.addFile(p, std::move(b));
        };
        if (!before.empty())
            add(dir + before, CartridgeBuilder::pattern(0x60, seed));
        if (!taken.insert(path).second)
            throw std::logic_error("two files at " + path);
        rom.addFile(path, std::move(bytes));
        // The next seed is used here, so callers keep their seeds at least two apart: the trade
        // archive takes 10 and 11, the message archive 20 and 21.
        add(dir + after, CartridgeBuilder::pattern(0x60, seed + 1));
    }

} // namespace

std::vector<FileSpan> GameRomFixture::Rom::recordSpans() const
{
    // Keeps the order of records, so span i belongs to record i. game is read only inside the
    // loop, so a Rom without records gives an empty list even when game is null.
    std::vector<FileSpan> spans;
    for (std::int64_t offset : records)
        spans.push_back({ offset, static_cast<std::int64_t>(game->recordSize) });
    return spans;
}

const GameInfo& GameRomFixture::game(std::string_view gameCode)
{
    const GameInfo* row = GameTable::find(gameCode);
    if (!row)
        throw std::logic_error("no game " + std::string(gameCode) + " in the table");
    return *row;
}

std::uint8_t GameRomFixture::versionByte(const GameInfo& game, std::string_view region)
{
    // The first entry with the region wins if a row lists it more than once.
    for (std::size_t i = 0; i < game.versionCount; ++i) {
        if (game.versions[i].region == region)
            return game.versions[i].value;
    }
    throw std::logic_error(
        std::string(game.gameCode) + " has no " + std::string(region) + " dumps");
}

std::vector<std::string> GameRomFixture::names(const GameInfo& game)
{
    if (game.language == kEnglish) {
        std::string problem;
        const auto bank = namesBank(game);
        const auto file = MessageFile::decode(bank.data(), bank.size(), problem);
        if (!file)
            throw std::logic_error(problem);
        std::vector<std::string> out;
        for (const auto& text : file->texts())
            out.push_back(TextCodec::decode(text));
        return out;
    }
    std::vector<std::string> out;
    const auto count = static_cast<std::size_t>(game.tradeCount);
    // Nicknames go first and trainers second, the order the bank's texts have: with 4 trades,
    // texts 0 to 3 are nicknames and 4 to 7 trainers.
    for (bool trainers : { false, true }) {
        const auto& list = standIns(game, trainers);
        // Each list has 13 names, so a row with more trades starts over: the name at 13 is the one
        // at 0 again.
        for (std::size_t i = 0; i < count; ++i)
            out.push_back(list[i % list.size()]);
    }
    return out;
}

std::vector<std::uint8_t> GameRomFixture::namesBank(const GameInfo& game)
{
    // Two texts for each trade, a nickname and a trainer name.
    const auto expected = static_cast<std::size_t>(2 * game.tradeCount);
    if (game.language == kEnglish) {
        auto bank = ShippedFiles::messageBank(game.family, game.namesBank);
        std::string problem;
        const auto file = MessageFile::decode(bank.data(), bank.size(), problem);
        // A different number of texts would shift the trainer half, so it stops here instead of
        // pairing names with the wrong records. The null test has to come first, as the second
        // half reads through file.
        if (!file || file->texts().size() != expected)
            throw std::logic_error("the shipped names bank is not the row's");
        return bank;
    }
    const NameRules rules(game);
    std::vector<MessageFile::Codes> texts;
    const std::vector<std::string> all = names(game);
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Splits the list at its middle, which matches names only because it gives equally many
        // nicknames and trainers.
        const auto kind = i < all.size() / 2 ? NameRules::Kind::Nickname : NameRules::Kind::Trainer;
        const std::string refusal = rules.check(kind, all[i]);
        if (!refusal.empty())
            throw std::logic_error("stand-in name " + all[i] + " " + refusal);
        std::string problem;
        texts.push_back(*TextCodec::encode(all[i], problem));
    }
    return MessageFile::encode(texts, kNamesKey, kStandInSpareBytes);
}

std::vector<std::uint8_t> GameRomFixture::messageArchive(const GameInfo& game,
    NarcArchive::HeaderForm form, const std::map<int, std::vector<std::uint8_t>>& overrides,
    bool speciesNames)
{
    // Finds the highest member number that will be written, since the writes below index members
    // directly. If the banks end at 400 and an override names member 500, the archive gets 501
    // members. A new kind of member has to be counted here too.
    int last = speciesNames ? std::max(game.namesBank, game.speciesBank) : game.namesBank;
    for (const auto& [index, bytes] : overrides)
        last = std::max(last, index);
    for (int r = 0; r < game.tradeCount; ++r) {
        const DialogueBanks d = game.dialogueOf(r);
        for (int j = 0; j < d.count; ++j)
            last = std::max(last, d.banks[static_cast<std::size_t>(j)]);
    }
    // An empty message file: no texts, key 0.
    std::vector<std::vector<std::uint8_t>> members(
        static_cast<std::size_t>(last + 1), std::vector<std::uint8_t> { 0, 0, 0, 0 });
    members[static_cast<std::size_t>(game.namesBank)] = namesBank(game);
    const GameInfo* english = englishRowOf(game.game);
    // The text is read by the English row's bank number but stored at this row's, as the numbers
    // can differ between languages.
    if (english && speciesNames)
        members[static_cast<std::size_t>(game.speciesBank)]
            = ShippedFiles::messageBank(game.family, english->speciesBank);
    // Pairs dialogue banks by record and by position within the record. Positions past the shorter
    // of the two lists are left out and stay empty message files.
    for (int r = 0; english && r < game.tradeCount; ++r) {
        const DialogueBanks here = game.dialogueOf(r);
        const DialogueBanks shipped = english->dialogueOf(r);
        for (int j = 0; j < here.count && j < shipped.count; ++j) {
            auto bank = ShippedFiles::messageBank(
                game.family, shipped.banks[static_cast<std::size_t>(j)]);
            // An empty result keeps the placeholder, so the member remains a message file of four
            // bytes and doesn't become a member of no bytes.
            if (!bank.empty())
                members[static_cast<std::size_t>(here.banks[static_cast<std::size_t>(j)])]
                    = std::move(bank);
        }
    }
    // Overrides go in last so that they can replace any member set above, the names bank included.
    for (const auto& [index, bytes] : overrides)
        members[static_cast<std::size_t>(index)] = bytes;
    return NarcBuilder::build(members, form);
}

std::vector<std::uint8_t> GameRomFixture::tradeArchive(
    const GameInfo& game, NarcArchive::HeaderForm form)
{
    std::vector<std::uint8_t> narc = ShippedFiles::tradeArchive(game.family);
    const auto members = membersOf(narc);
    if (members.size() != static_cast<std::size_t>(game.tradeCount))
        throw std::logic_error("the shipped trade archive does not hold the row's trades");
    for (const Member& m : members) {
        // recordSpans gives every record the row's size, so a member of another size would make
        // those spans cover the wrong bytes.
        if (m.end - m.start != game.recordSize)
            throw std::logic_error("the shipped trade archive's records are not the row's size");
    }
    setHeaderForm(narc, form);
    return narc;
}

CartridgeBuilder GameRomFixture::builder(const GameInfo& game, const Options& options)
{
    CartridgeBuilder rom(game.gameCode, options.romSize);
    rom.setTitle(game.headerTitle);
    rom.setVersionByte(options.versionByte.value_or(game.versions[0].value));
    // Paths added so far, shared by both addWithNeighbours calls, so a neighbour of one archive
    // can't be added over another file.
    std::set<std::string> taken;
    rom.addFile("system/config.bin", CartridgeBuilder::pattern(0x180, 1));
    taken.insert("system/config.bin");
    if (options.withTradeArchive) {
        // make picks the path by this same rule to find the file again; the two have to change
        // together.
        const std::string path = options.tradeArchivePath.empty() ? std::string(game.tradeArchive)
                                                                  : options.tradeArchivePath;
        addWithNeighbours(rom, taken, path, tradeArchive(game, options.tradeHeader), 10);
    }
    if (options.withMessageArchive)
        addWithNeighbours(rom, taken, std::string(game.namesArchive),
            messageArchive(
                game, options.messageHeader, options.messageMembers, options.withSpeciesNames),
            20);
    rom.addFile("graphic/menu.narc", CartridgeBuilder::pattern(0x1000, 2));
    return rom;
}

CartridgeBuilder GameRomFixture::builder(const GameInfo& game) { return builder(game, Options()); }

GameRomFixture::Rom GameRomFixture::make(const GameInfo& game) { return make(game, Options()); }

GameRomFixture::Rom GameRomFixture::make(std::string_view gameCode, const Options& options)
{
    return make(game(gameCode), options);
}

GameRomFixture::Rom GameRomFixture::make(std::string_view gameCode)
{
    return make(game(gameCode), Options());
}

GameRomFixture::Rom GameRomFixture::make(const GameInfo& game, const Options& options)
{
    Rom rom;
    // Rom keeps only a pointer to the row, so the GameInfo passed in has to outlive it.
    rom.game = &game;
    rom.image = builder(game, options).build();
    if (options.withTradeArchive) {
        const std::string path = options.tradeArchivePath.empty() ? std::string(game.tradeArchive)
                                                                  : options.tradeArchivePath;
        // Member offsets count from the archive's start, so the file's place in the image is
        // added: a member at 0x3C in a file at 0x10000 gives a record at 0x1003C.
        const std::int64_t at = rom.image.files.at(path).span.offset;
        for (const Member& m : membersOf(tradeArchive(game)))
            rom.records.push_back(at + m.start);
    }
    if (options.withMessageArchive) {
        const std::int64_t at = rom.image.files.at(std::string(game.namesArchive)).span.offset;
        // The archive is made again with the same options, because overrides and species names can
        // change the sizes of earlier members and so move the names bank. If an override replaces
        // the bank itself, the span is that of the replacement.
        const Member m
            = membersOf(messageArchive(game, options.messageHeader, options.messageMembers,
                options.withSpeciesNames))[static_cast<std::size_t>(game.namesBank)];
        rom.namesFile = { at + m.start, static_cast<std::int64_t>(m.end - m.start) };
    }
    return rom;
}

} // namespace quendle
