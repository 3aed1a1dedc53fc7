// ours
#include "ImportCommand.h"
#include "ChangeReport.h"
#include "CommandFailure.h"
#include "DuplicateKeys.h"
#include "JsonError.h"
#include "TradeJson.h"

// std
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

// POSIX
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendle {

namespace {

    // Reads a whole JSON document and applies it to the ROM in one commit. run() gets the text
    // from readDocument(), parses it while a callback watches for repeated keys, has
    // TradeJson::plan() make a change set from it, and hands the commit's result to ChangeReport.
    // The read, size, syntax and repeated-key checks all throw CommandFailure, so none of them can
    // leave a half-applied document.
    std::string tooLarge(const std::string& source)
    {
        return source + " is larger than " + std::to_string(ImportCommand::kLargestDocument >> 20)
            + " MiB, far more than a document of trades needs; nothing was read or written.";
    }

} // namespace

std::string ImportCommand::readDocument(
    const std::string& file, std::istream& in, std::chrono::milliseconds writerWait)
{
    const std::size_t limit = kLargestDocument;
    std::string text;
    if (file == "-") {
        std::vector<char> buffer(64 * 1024);
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            text.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
            if (text.size() > limit)
                throw CommandFailure(kRefused, tooLarge("standard input"));
        }
        if (in.bad())
            throw CommandFailure(kIoFailure, "cannot read standard input");
        return text;
    }
    // Without O_NONBLOCK, opening a named pipe waits for a writer, for ever
    // when none comes.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        throw CommandFailure(kIoFailure, "cannot open " + file + ": " + std::strerror(errno));
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw CommandFailure(kIoFailure, "cannot read " + file + ": " + std::strerror(EISDIR));
    }
    char buffer[64 * 1024];
    if (S_ISFIFO(st.st_mode)) {
        // A read gives bytes, EAGAIN while a writer is there with nothing
        // yet, or 0 while there is no writer: none yet, or one that left
        // without a byte, which poll tells by its hangup.
        const auto deadline = std::chrono::steady_clock::now() + writerWait;
        bool hungUp = false;
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                text.append(buffer, static_cast<std::size_t>(n));
            if (n > 0 || (n < 0 && errno == EAGAIN) || (n == 0 && hungUp))
                break;
            if (n < 0 && errno != EINTR) {
                const int error = errno;
                ::close(fd);
                throw CommandFailure(
                    kIoFailure, "cannot read " + file + ": " + std::strerror(error));
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (n == 0 && left.count() <= 0) {
                ::close(fd);
                throw CommandFailure(kIoFailure,
                    "cannot read " + file
                        + ": it is a named pipe, and no program opened it to write within "
                        + std::to_string((writerWait.count() + 999) / 1000)
                        + " seconds; nothing was read or written.");
            }
            // Short waits: a writer that opens the pipe and writes nothing
            // yet wakes no poll, but its next read gives EAGAIN.
            pollfd ready {};
            ready.fd = fd;
            ready.events = POLLIN;
            if (::poll(&ready, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 50))) > 0)
                hungUp = (ready.revents & POLLHUP) != 0;
        }
    }
    // From here on a read waits for its bytes, as on standard input.
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw CommandFailure(kIoFailure, "cannot read " + file + ": " + std::strerror(error));
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > limit) {
            ::close(fd);
            throw CommandFailure(kRefused, tooLarge(file));
        }
    }
    ::close(fd);
    return text;
}

std::string ImportCommand::summary() const { return "Apply a JSON file as export writes it"; }

void ImportCommand::declare(Declarations& command)
{
    declareRom(command, rom_);
    offer(command.value("FILE", file_, "The JSON file, or - for standard input").required(),
        Values::JsonFile);
    writeOptionsOnDemand(write_, kIncludeTexts | kCopy);
}

Command::Rom ImportCommand::rom()
{
    return { Use::Change, rom_, true, write_.output, write_.dryRun, write_.patch };
}

void ImportCommand::run(CommandContext& context)
{
    const std::string& file = file_;
    const std::string source = file == "-" ? std::string("standard input") : file;
    const std::string text = readDocument(file, context.in);
    using json = nlohmann::ordered_json;
    // A plain parse, then the keys on their own: the parser's callback,
    // which could do both at once, looks through a finished object's
    // parent each time, which grows with the square of a long list.
    json document;
    try {
        document = json::parse(text);
    } catch (const json::exception& e) {
        throw CommandFailure(kRefused,
            source + " is not JSON that can be read: " + JsonError::describe(e, text)
                + "; nothing was written.");
    }
    if (const auto duplicate = DuplicateKeys::first(text))
        throw CommandFailure(kRefused,
            source + " gives the key \"" + *duplicate
                + "\" twice in one object; nothing was written.");
    ChangeSet changes = TradeJson::plan(document, context.rom, source);
    changes.setDialogue(write_.dialogue);
    ChangeReport::includeTexts(write_.includeTexts, changes);
    ChangeReport::tell(context.rom.commit(changes, write_.dryRun), context.rom,
        { context.out, context.err, context.quiet });
}

} // namespace quendle
