// ours
#include "HexFunctions.h"
#include "BinaryFile.h"

namespace quendle {

namespace {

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
    : sink_(sink)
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
    const std::int64_t position = static_cast<std::int64_t>(offset) + 1;
    BinaryFile file;
    if (auto failure = file.open(path, BinaryFile::Mode::Read)) {
        report(*failure);
        return {};
    }
    std::vector<std::uint8_t> bytes;
    if (count > 0) {
        if (auto failure = file.readAt(position, static_cast<std::size_t>(count), bytes)) {
            report(*failure);
            return {};
        }
    }
    if (auto failure = file.close()) {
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
    const auto bytes = parseHex(text);
    if (!bytes) {
        report(FileError::make(FileError::TypeMismatch, std::string(text)));
        return false;
    }
    const std::int64_t position = static_cast<std::int64_t>(offset) + 1;
    BinaryFile file;
    if (auto failure = file.open(path, BinaryFile::Mode::Write)) {
        report(*failure);
        return false;
    }
    if (!bytes->empty()) {
        if (auto failure = file.writeAt(position, bytes->data(), bytes->size())) {
            report(*failure);
            file.close();
            return false;
        }
    }
    if (auto failure = file.close()) {
        report(*failure);
        return false;
    }
    return true;
}

} // namespace quendle
