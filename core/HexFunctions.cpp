// ours
#include "HexFunctions.h"
#include "PosixFileSystem.h"

namespace quendle {

namespace {

    // Takes both cases of letter. Any other character gives -1, so callers test the sign before
    // they combine digits.
    int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    }

} // namespace

HexFunctions::HexFunctions(MessageSink& sink)
    : HexFunctions(sink, PosixFileSystem::instance())
{
}

// Both arguments are kept as references and must outlive this object.
HexFunctions::HexFunctions(MessageSink& sink, FileSystem& files)
    : sink_(sink)
    , files_(files)
{
}

void HexFunctions::report(const FileError& error)
{
    sink_.showMessage(
        error.description, MessageIcon::None, "Error: " + std::to_string(error.number));
}

std::string HexFunctions::ReadHex(const std::string& path, std::int32_t offset, std::int32_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::unique_ptr<RomFile> file;
    std::vector<std::uint8_t> bytes;
    // The first failure skips the later steps and is reported once at the end, so a call shows at
    // most one box. After a failed read, close() is not called and the file object goes with its
    // unique_ptr.
    auto failure = files_.open(path, FileSystem::Mode::Read, file);
    // A count of zero or less gives empty text, but the file is still opened and closed, so a path
    // that cannot be opened is reported even then.
    if (!failure && count > 0) {
        // Held in 64 bits like the sum it is compared with: offset 2147483647 plus count 1 would
        // overflow in 32.
        const std::int64_t size = file->sizeAtOpen();
        // Checked before the buffer is made, so no count can ask for more
        // memory than the file holds.
        if (offset < 0)
            failure = FileError::make(FileError::BadFilePosition, path);
        else if (offset + static_cast<std::int64_t>(count) > size)
            failure = FileError::make(FileError::InputPastEnd, path);
        else {
            bytes.resize(static_cast<std::size_t>(count));
            failure = file->read(offset, bytes.data(), bytes.size());
        }
    }
    if (!failure)
        failure = file->close();
    if (failure) {
        report(*failure);
        return {};
    }
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

std::string HexFunctions::SwapEndian(std::string_view text)
{
    std::string padded;
    if (text.size() % 2 != 0)
        padded = "0";
    padded += text;
    std::string result;
    result.reserve(padded.size());
    // Takes pairs from the end: "ABC" is padded to "0ABC" and becomes "BC0A". The characters are
    // not checked to be hex digits.
    for (std::size_t end = padded.size(); end >= 2; end -= 2)
        result.append(padded, end - 2, 2);
    return result;
}

std::optional<std::vector<std::uint8_t>> HexFunctions::parseHex(std::string_view text)
{
    std::string padded;
    if (text.size() % 2 != 0)
        padded = "0";
    padded += text;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(padded.size() / 2);
    // The padding made the length even, so i + 1 is in range: "1A2" becomes "01A2" and gives the
    // bytes 0x01 and 0xA2. Empty text gives an empty vector, which is not the nullopt of a bad
    // digit.
    for (std::size_t i = 0; i < padded.size(); i += 2) {
        const int high = hexDigit(padded[i]);
        const int low = hexDigit(padded[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

bool HexFunctions::WriteHex(const std::string& path, std::int32_t offset, std::string_view text)
{
    // A bad group writes nothing, and the file is not even opened for it.
    if (!parseHex(text)) {
        report(FileError::make(FileError::TypeMismatch, std::string(text)));
        return false;
    }
    std::unique_ptr<RomFile> file;
    if (auto failure = files_.open(path, FileSystem::Mode::ReadWrite, file)) {
        report(*failure);
        return false;
    }
    // The overload parses the text again and reports its own failures, so nothing is reported here
    // when it returns false.
    const bool written = WriteHex(*file, offset, text);
    // The file is closed even after a failed write, but a close error is shown only if the write
    // succeeded; otherwise the user would get a second box for one call.
    if (auto failure = file->close()) {
        if (written)
            report(*failure);
        return false;
    }
    return written;
}

bool HexFunctions::WriteHex(RomFile& file, std::int32_t offset, std::string_view text)
{
    const auto bytes = parseHex(text);
    if (!bytes) {
        report(FileError::make(FileError::TypeMismatch, std::string(text)));
        return false;
    }
    std::optional<FileError> failure;
    // Empty text is a success that touches nothing: neither write nor flush is called.
    if (!bytes->empty()) {
        failure = file.write(offset, bytes->data(), bytes->size());
        // A write is only reported once its bytes are on the disk.
        if (!failure)
            failure = file.flush();
    }
    if (failure) {
        report(*failure);
        return false;
    }
    return true;
}

} // namespace quendle
