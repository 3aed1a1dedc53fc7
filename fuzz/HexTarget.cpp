// ours
#include "HexTarget.h"
#include "FuzzInput.h"
#include "HexFunctions.h"
#include "RecordingView.h"
#include "RomFixture.h"
#include "ScratchDir.h"

// std
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <vector>

// POSIX
#include <fcntl.h>
#include <unistd.h>

namespace quendle {

namespace {

    using Bytes = std::vector<std::uint8_t>;

    // Gives the one path that each run truncates and refills. The folder is made on the first call
    // and deleted by an exit handler; since `dir` is static, the handler's lambda can use it
    // without a capture.
    const std::string& scratchFile()
    {
        static ScratchDir* dir = new ScratchDir(ScratchDir::memoryBase());
        static const std::string path = dir->path("hex.bin");
        static const bool cleanup = [] {
            std::atexit([] { delete dir; });
            return true;
        }();
        (void)cleanup;
        return path;
    }

    // The plain model: pad odd text with a leading zero, then every pair must
    // be two hexadecimal digits.
    std::string padded(const std::string& text) { return text.size() % 2 ? "0" + text : text; }

    // Gives no value for text with a character that is not a hexadecimal digit, but an empty
    // vector for empty text; run() treats these two differently. "ABC" is padded to "0ABC" and
    // gives the bytes 0x0A, 0xBC.
    std::optional<Bytes> modelBytes(const std::string& text)
    {
        static const std::string digits = "0123456789abcdef";
        const std::string even = padded(text);
        Bytes bytes;
        for (std::size_t i = 0; i < even.size(); i += 2) {
            int pair = 0;
            for (std::size_t j = i; j < i + 2; ++j) {
                char c = even[j];
                if (c >= 'A' && c <= 'F')
                    c = static_cast<char>(c - 'A' + 'a');
                const auto at = digits.find(c);
                if (at == std::string::npos)
                    return std::nullopt;
                pair = pair * 16 + static_cast<int>(at);
            }
            bytes.push_back(static_cast<std::uint8_t>(pair));
        }
        return bytes;
    }

    // Walks the padded text from its end, two characters at a time, and never looks at whether
    // they are digits. "12345" becomes "012345" and then "452301".
    std::string modelSwap(const std::string& text)
    {
        const std::string even = padded(text);
        std::string out;
        for (std::size_t i = even.size(); i >= 2; i -= 2)
            out += even.substr(i - 2, 2);
        return out;
    }

    // Upper case matters here: run() compares this text with what ReadHex gives, character for
    // character.
    std::string upperHex(const Bytes& bytes)
    {
        static const char digits[] = "0123456789ABCDEF";
        std::string text;
        for (std::uint8_t b : bytes) {
            text += digits[b >> 4];
            text += digits[b & 15];
        }
        return text;
    }

    // True when the view holds exactly one message, titled with this number and with some text; a
    // second box counts as a failure too.
    bool onlyError(const RecordingView& view, int number)
    {
        return view.messages().size() == 1
            && view.messages()[0].title == "Error: " + std::to_string(number)
            && !view.messages()[0].text.empty();
    }

} // namespace

// Decodes the nine fixed bytes, checks the text functions alone, then writes the text into a fresh
// file and reads a range back. Failed checks are gathered rather than ending the run, so one
// report can name several. The parsed model of the text decides what WriteHex must do, and the
// bytes expected after it decide what ReadHex must give.
std::string HexTarget::run(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const std::size_t length = in.below16(600);
    const std::uint8_t fill = in.u8();
    const unsigned mode = in.below(4);
    const std::uint32_t raw = in.u32();
    const unsigned countByte = in.u8();
    std::string text;
    while (!in.empty())
        text += static_cast<char>(in.u8());

    std::int32_t offset = 0;
    switch (mode) {
    case 0:
        offset = static_cast<std::int32_t>(raw);
        break;
    case 1: // around the end of the file
        // From 8 before the file's start to 7 past its end: with length 10, raw % 26 is 0 to 25
        // and the offset -8 to 17.
        offset = static_cast<std::int32_t>(raw % (length + 16)) - 8;
        break;
    case 2:
        // The ends of the 32-bit range, where adding a size would overflow. An even raw leaves 0
        // or 2 after % 4, so the low end is INT_MIN or INT_MIN + 2.
        offset = (raw & 1) ? INT_MAX : INT_MIN + static_cast<std::int32_t>(raw % 4);
        break;
    default:
        // From 0 to the length itself, one past the last byte. The + 1 also keeps the divisor from
        // being zero for an empty file.
        offset = static_cast<std::int32_t>(raw % (length + 1));
        break;
    }
    // Mostly the small counts a caller passes; sometimes any count at all.
    const std::int32_t count = countByte < 0xF0 ? static_cast<std::int32_t>(countByte % 9) - 1
                                                : static_cast<std::int32_t>(raw);

    std::string report;
    auto expect = [&](bool ok, const std::string& what) {
        if (!ok)
            report += what + "\n";
    };

    // SwapEndian and parseHex against the model.
    const std::string swapped = HexFunctions::SwapEndian(text);
    expect(swapped == modelSwap(text), "SwapEndian reorders the groups wrongly");
    // Compared with the padded text, not the original: "123" becomes "2301" and then "0123", so
    // the added zero stays.
    expect(HexFunctions::SwapEndian(swapped) == padded(text), "SwapEndian twice is not the text");
    const auto parsed = HexFunctions::parseHex(text);
    const auto model = modelBytes(text);
    expect(parsed == model, "parseHex disagrees with the model");
    if (parsed) {
        // Swapping the groups of valid text must reverse its bytes; text that does not parse has
        // no bytes to compare.
        Bytes reversed(parsed->rbegin(), parsed->rend());
        expect(
            HexFunctions::parseHex(swapped) == reversed, "SwapEndian does not reverse the bytes");
    }

    // WriteHex on a file of `length` bytes.
    const std::string& path = scratchFile();
    Bytes content(length);
    // The step of 7 shares no factor with 256, so any 256 bytes in a row are all different and a
    // misplaced write shows up.
    for (std::size_t i = 0; i < length; ++i)
        content[i] = static_cast<std::uint8_t>(fill + i * 7);
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(length)) {
            if (fd >= 0)
                ::close(fd);
            return {};
        }
        ::close(fd);
    }

    RecordingView writeView;
    HexFunctions writer(writeView);
    const bool wrote = writer.WriteHex(path, offset, text);
    // Stays equal to the old content unless the last branch below applies, so a refused write must
    // leave the file as it was.
    Bytes expected = content;
    bool mustSucceed = false;
    int error = 0;
    // The order of the branches is the order in which errors win: bad text is reported whatever
    // the offset, and empty text succeeds even at a negative one. The sum is made in 64 bits, as
    // INT_MAX plus a size would overflow 32. With length 10 and offset 8, two bytes fit exactly
    // and three give error 64.
    if (!model) {
        error = 13;
    } else if (model->empty()) {
        mustSucceed = true;
    } else if (offset < 0) {
        error = 63;
    } else if (static_cast<std::int64_t>(offset) + static_cast<std::int64_t>(model->size())
        > static_cast<std::int64_t>(length)) {
        error = 64;
    } else {
        std::copy(model->begin(), model->end(), expected.begin() + offset);
        mustSucceed = true;
    }
    const Bytes after = RomFixture::readBytes(path, 0, length + 16);
    expect(RomFixture::fileSize(path) == static_cast<std::int64_t>(length),
        "WriteHex changed the file's length");
    expect(after == expected, "WriteHex left other bytes than the text's in the file");
    if (mustSucceed)
        expect(wrote && writeView.messages().empty(), "WriteHex failed on good text in range");
    else
        expect(!wrote && onlyError(writeView, error),
            "WriteHex did not report error " + std::to_string(error) + " alone");

    // ReadHex of the same file, now holding `expected`.
    RecordingView readView;
    // Has a view of its own, so messages from the write are not counted against the read.
    HexFunctions reader(readView);
    const std::string read = reader.ReadHex(path, offset, count);
    // Tested before the range, so a count of zero or less must give empty text at any offset;
    // whether a message is shown is left open.
    if (count <= 0) {
        expect(read.empty(), "ReadHex gave text for no bytes");
    } else if (offset < 0
        || static_cast<std::int64_t>(offset) + count > static_cast<std::int64_t>(length)) {
        expect(read.empty() && readView.messages().size() == 1,
            "ReadHex past the file's ends did not give empty text and one error box");
    } else {
        const Bytes run(expected.begin() + offset, expected.begin() + offset + count);
        expect(read == upperHex(run) && readView.messages().empty(),
            "ReadHex gave other text than the file's bytes");
    }
    return report;
}

} // namespace quendle
