// ours
#include "TradeNames.h"
#include "TextCodec.h"

// std
#include <algorithm>
#include <cctype>

namespace quendle {

namespace {

    using Bytes = std::vector<std::uint8_t>;

    // Reads the message file that holds the trades' names, checks new names and lays the file out
    // again with them. read() tests the span, loads the bytes and passes them to decoded(), which
    // fills a Reading with the names, the bytes and the decoded message. rewrite() takes that
    // Reading and the new names, encodes the changed ones and has the message lay them out in
    // place, or builds a larger file when they do not fit. The overload that takes bytes runs
    // decoding and rewriting in one call. The object itself holds only the trade count and the
    // rules, so the Reading carries everything between the steps.
    std::string characters(std::size_t n)
    {
        return std::to_string(n) + (n == 1 ? " character" : " characters");
    }

    // The span's own numbers, before any byte is asked for.
    std::string spanProblem(std::int64_t offset, std::int64_t size)
    {
        // Negative numbers stop here because readSpan() casts the size to an unsigned type, where
        // -1 would ask for an enormous buffer.
        if (offset < 0 || size < 0)
            return "The trade names' message file has no place in this ROM.";
        if (size > TradeNames::kLargestFile)
            return "The trade names' message file is " + std::to_string(size)
                + " bytes long, far more than the names need.";
        return {};
    }

    std::optional<FileError> readSpan(
        RomFile& file, std::int64_t offset, std::int64_t size, Bytes& bytes)
    {
        bytes.assign(static_cast<std::size_t>(size), 0);
        return file.read(offset, bytes.data(), bytes.size());
    }

} // namespace

TradeNames::TradeNames(const GameInfo& game)
    : trades_(game.tradeCount)
    , rules_(game)
{
}

// With 4 trades, index 5 is past the nicknames, and 5 % 4 + 1 gives "Trainer name of trade 2".
std::string TradeNames::label(std::size_t index) const
{
    return std::string(isNickname(index) ? "Nickname" : "Trainer name") + " of trade "
        + std::to_string(tradeOf(index));
}

std::size_t TradeNames::limit(std::size_t index) const
{
    return rules_.limit(isNickname(index) ? NameRules::Kind::Nickname : NameRules::Kind::Trainer);
}

std::string TradeNames::check(std::size_t index, const std::string& name) const
{
    const std::string problem = rules_.check(
        isNickname(index) ? NameRules::Kind::Nickname : NameRules::Kind::Trainer, name);
    // The rules' text lacks a subject, so the label goes in front of it.
    return problem.empty() ? problem : label(index) + " " + problem;
}

// The encoder's own count is used when the name can be encoded. Otherwise the name is counted by
// hand, so one that the rules would refuse still has a length: "A[01FF]é" counts as 3.
std::size_t TradeNames::length(const std::string& name)
{
    std::string problem;
    if (const auto codes = TextCodec::encode(name, problem))
        return codes->size();
    std::size_t count = 0;
    const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    for (std::size_t i = 0; i < name.size();) {
        // The size test comes before name[i + 5] is read. A bracket that does not close after four
        // hex digits counts as ordinary characters, so "[12" is 3.
        const bool escaped = name[i] == '[' && i + 5 < name.size() && name[i + 5] == ']'
            && std::all_of(name.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                name.begin() + static_cast<std::ptrdiff_t>(i) + 5, hex);
        if (escaped) {
            i += 6;
        } else {
            // One code point: a lead byte and its continuation bytes.
            ++i;
            while (i < name.size() && (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80)
                ++i;
        }
        ++count;
    }
    return count;
}

std::optional<MessageFile> TradeNames::decode(const Bytes& bytes, std::string& problem) const
{
    auto file = MessageFile::decode(bytes.data(), bytes.size(), problem);
    // Indexes map to trades by position, so a valid message file with another number of texts
    // would put names on the wrong trades. Four trades need exactly 8 texts.
    if (file && file->texts().size() != count()) {
        problem = "The trade names' message file holds " + std::to_string(file->texts().size())
            + " texts instead of " + std::to_string(count()) + " names.";
        return std::nullopt;
    }
    return file;
}

TradeNames::Reading TradeNames::read(RomFile& file, std::int64_t offset, std::int64_t size) const
{
    Reading reading;
    reading.problem = spanProblem(offset, size);
    if (!reading.problem.empty())
        return reading;
    Bytes bytes;
    reading.error = readSpan(file, offset, size, bytes);
    if (reading.error) {
        reading.problem = reading.error->description;
        return reading;
    }
    return decoded(std::move(bytes));
}

TradeNames::Reading TradeNames::decoded(Bytes bytes) const
{
    Reading reading;
    reading.message = decode(bytes, reading.problem);
    if (!reading.message)
        return reading;
    Names names(count());
    for (std::size_t i = 0; i < count(); ++i)
        names[i] = TextCodec::decode(reading.message->texts()[i]);
    reading.names = std::move(names);
    // A code takes two bytes, and an odd byte left over holds none: 9 bytes of room give 4
    // characters.
    reading.freeCharacters = reading.message->room() / 2;
    reading.bytes = std::move(bytes);
    return reading;
}

std::optional<TradeNames::Rewrite> TradeNames::rewrite(
    const Reading& reading, const Names& names, std::string& refusal) const
{
    if (names.size() != count()) {
        refusal = "The names are " + std::to_string(names.size()) + ", not "
            + std::to_string(count()) + ".";
        return std::nullopt;
    }
    if (!reading.message || !reading.names) {
        refusal = reading.problem;
        return std::nullopt;
    }
    const MessageFile& message = *reading.message;
    std::vector<MessageFile::Codes> texts = message.texts();
    std::vector<std::size_t> grown;
    for (std::size_t i = 0; i < count(); ++i) {
        // Unchanged names skip the check too, so a stored name that breaks the rules does not
        // block a change to another.
        if (names[i] == (*reading.names)[i])
            continue;
        refusal = check(i, names[i]);
        if (!refusal.empty())
            return std::nullopt;
        std::string unused;
        MessageFile::Codes codes = *TextCodec::encode(names[i], unused);
        // Compared before the new codes replace the old ones, to know which names got longer.
        if (codes.size() > texts[i].size())
            grown.push_back(i);
        texts[i] = std::move(codes);
    }
    std::size_t overflow = 0;
    Rewrite out;
    if (auto bytes = message.relaid(texts, overflow)) {
        out.bytes = std::move(*bytes);
        return out;
    }
    // The excess is rounded up, since cutting too little would not help: 3 bytes over means 2
    // characters to remove.
    const std::string tooLong = characters((overflow + 1) / 2) + " too long: shorten ";
    // One name can be blamed only when it alone grew.
    out.tooLong = grown.size() == 1
        ? label(grown.front()) + " is " + tooLong + "this or another name of this ROM"
        : "The new names are " + tooLong + "one of them or another name of this ROM";
    out.tooLong += " (" + characters(message.room() / 2) + " free).";
    // The larger file keeps the old one's key. It is returned along with the reason, and the
    // caller decides whether it may be used.
    out.bytes = MessageFile::encode(texts, message.key());
    out.grown = true;
    return out;
}

std::optional<std::vector<std::uint8_t>> TradeNames::rewrite(
    const Bytes& old, const Names& names, std::string& refusal, bool* tooLong, bool grow) const
{
    // Cleared first, so that it is true only when room is the reason for the refusal.
    if (tooLong)
        *tooLong = false;
    const Reading reading = decoded(old);
    if (!reading.names && names.size() == count()) {
        refusal = reading.problem;
        return std::nullopt;
    }
    auto laid = rewrite(reading, names, refusal);
    if (!laid)
        return std::nullopt;
    if (laid->grown && !grow) {
        if (tooLong)
            *tooLong = true;
        refusal = laid->tooLong;
        return std::nullopt;
    }
    return std::move(laid->bytes);
}

} // namespace quendle
