// ours
#include "SessionScript.h"

// std
#include <cerrno>

namespace quendle {

// Turns files and user commands into the bytes that SessionTarget decodes. The constructor writes
// the file count and layouts, which must come first; each command method then appends its opcode
// and arguments and returns the script, so calls can be chained. Arguments are stored in the form
// the reader undoes, such as a row plus one, so both sides must change together.
const std::array<int, 8>& SessionScript::faultErrors()
{
    static const std::array<int, 8> errors { EIO, ENOSPC, EACCES, ENXIO, EROFS, EINTR, EISDIR,
        ENOENT };
    return errors;
}

// Takes 1 to 3 files: the reader computes 1 + byte % 3, so three files are written as 2.
SessionScript::SessionScript(const std::vector<File>& files)
    : fileCount_(files.size())
{
    u8(static_cast<unsigned>(files.size() - 1));
    for (const File& layout : files)
        file(layout);
}

void SessionScript::u16(unsigned value)
{
    u8(value & 0xFF);
    u8((value >> 8) & 0xFF);
}

// A raw code takes exactly four bytes, as the reader expects: "AB" is filled up with two zeros,
// and a longer text is cut.
void SessionScript::code(Code which, const std::string& raw)
{
    u8(which);
    if (which == RawCode) {
        for (std::size_t i = 0; i < 4; ++i)
            u8(i < raw.size() ? static_cast<unsigned char>(raw[i]) : 0);
    }
}

void SessionScript::file(const File& layout)
{
    u8(layout.shape);
    u16(layout.length);
    code(layout.code, layout.rawCode);
    u8(layout.values);
    // The 32 bytes follow only for this kind; the reader takes them in no other case.
    if (layout.values == RawValues) {
        for (const TradeValues& t : layout.raw) {
            u16(t.requestedSpecies);
            u16(t.offeredSpecies);
            u16(t.heldItem);
            u16(t.idNo);
        }
    }
}

SessionScript& SessionScript::open(int target)
{
    u8(Open);
    u8(static_cast<unsigned>(target));
    return *this;
}

SessionScript& SessionScript::openSpecial(Special special)
{
    // Special targets are numbered after the files: with two files, Folder is target 3.
    return open(static_cast<int>(fileCount_) + special);
}

SessionScript& SessionScript::select(int trade)
{
    u8(Select);
    u8(static_cast<unsigned>(trade));
    return *this;
}

SessionScript& SessionScript::row(TradeList list, int row)
{
    u8(Row);
    u8(static_cast<unsigned>(list));
    // Shifted by one so that -1, no row, is written as 0.
    u16(static_cast<unsigned>(row + 1));
    return *this;
}

SessionScript& SessionScript::id(const std::string& text)
{
    const std::string alphabet = kIdAlphabet;
    u8(Id);
    u8(static_cast<unsigned>(text.size()));
    for (char c : text) {
        // An alphabet character is written as its index, so '7' is 7 and the tab 16; others, such
        // as 'A', go in raw.
        const auto at = alphabet.find(c);
        u8(at != std::string::npos ? static_cast<unsigned>(at) : static_cast<unsigned char>(c));
        // Control characters other than the tab have no encoding: they come out as '0'.
    }
    return *this;
}

SessionScript& SessionScript::save()
{
    u8(Save);
    return *this;
}

SessionScript& SessionScript::setCode(int file, Code which, const std::string& raw)
{
    u8(SetCode);
    u8(static_cast<unsigned>(file));
    code(which, raw);
    return *this;
}

SessionScript& SessionScript::rewrite(int file, const File& layout)
{
    u8(Rewrite);
    u8(static_cast<unsigned>(file));
    this->file(layout);
    return *this;
}

SessionScript& SessionScript::fault(FileOp op, int nth, int errorIndex)
{
    u8(Fault);
    u8(static_cast<unsigned>(op));
    // Stored from zero, so nth runs from 1 to 24.
    u8(static_cast<unsigned>(nth - 1));
    u8(static_cast<unsigned>(errorIndex));
    return *this;
}

SessionScript& SessionScript::replace(int file, Replacement by)
{
    u8(Replace);
    u8(static_cast<unsigned>(file));
    u8(by);
    return *this;
}

} // namespace quendle
