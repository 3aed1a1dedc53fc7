// ours
#include "SystemCallTrace.h"

// std
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

// POSIX
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a command under strace, waits for it to end, then turns the log into counts for each file.
// Each log line passes through parse, which splits it into a Call, and then count, which adds the
// Call to the entry of the file it touched. Entries are keyed by canonical path, and FileCalls and
// Result answer questions from them afterwards. The options given to strace and the text the
// parsing helpers expect depend on each other, so they must change together.
extern char** environ;

namespace quendle {

namespace {

    // The whole filter: strace logs no other call, so a new branch in count also needs its call
    // named here.
    const char* const kCalls = "trace=openat,open,creat,read,pread64,write,pwrite64,fcntl,fsync,"
                               "fdatasync,fallocate,unlink,unlinkat";

    // Gives different spellings of a path one map key. The log is read after the command has
    // ended, so a file may be gone by then; weakly_canonical accepts a missing tail where
    // canonical would fail. On an error the result is empty and the path is kept as given.
    std::string canonical(const std::string& path)
    {
        std::error_code ignored;
        const auto resolved = std::filesystem::weakly_canonical(path, ignored);
        return resolved.empty() ? path : resolved.string();
    }

    // One traced call: "name(args) = result", with `-y` paths after each
    // descriptor ("3</tmp/rom.nds>") and no buffer contents (-s 0).
    struct Call {
        std::string name;
        std::vector<std::string> args;
        std::string result;
    };

    // The arguments at the top level of "a, {b, c}, d".
    std::vector<std::string> splitArguments(std::string_view text)
    {
        // Commas split only at depth 0 and outside quotes: "3</a,b>, {l_type=F_WRLCK, l_start=12},
        // 5" gives three arguments, the first being "3</a,b>". Quotes and escapes stay in the text
        // for unquoted to undo.
        std::vector<std::string> args;
        std::string current;
        int depth = 0;
        bool quoted = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (quoted) {
                current += c;
                // An escaped character is taken along with its backslash, so \" does not end the
                // string.
                if (c == '\\' && i + 1 < text.size())
                    current += text[++i];
                else if (c == '"')
                    quoted = false;
                continue;
            }
            if (c == '"')
                quoted = true;
            else if (c == '{' || c == '[' || c == '<')
                ++depth;
            else if (c == '}' || c == ']' || c == '>')
                --depth;
            if (c == ',' && depth == 0) {
                args.push_back(current);
                current.clear();
                if (i + 1 < text.size() && text[i + 1] == ' ')
                    ++i;
                continue;
            }
            current += c;
        }
        if (!current.empty())
            args.push_back(current);
        return args;
    }

    // Returns false, with the call untouched, for a line that lacks the form "name(args) =
    // result".
    bool parse(std::string_view line, Call& call)
    {
        // "-f" puts the process id first.
        std::size_t at = 0;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9')
            ++at;
        while (at < line.size() && line[at] == ' ')
            ++at;
        line.remove_prefix(at);
        const auto open = line.find('(');
        // The last ") = " is taken, since an argument may hold the same characters.
        const auto close = line.rfind(") = ");
        if (open == std::string_view::npos || close == std::string_view::npos || close < open)
            return false;
        call.name = std::string(line.substr(0, open));
        call.args = splitArguments(line.substr(open + 1, close - open - 1));
        call.result = std::string(line.substr(close + 4));
        while (!call.result.empty() && call.result.front() == ' ')
            call.result.erase(0, 1);
        return true;
    }

    // The text of a quoted argument, its escapes undone.
    std::string unquoted(const std::string& arg)
    {
        if (arg.size() < 2 || arg.front() != '"')
            return arg;
        const std::string body = arg.substr(1, arg.rfind('"') - 1);
        std::string out;
        for (std::size_t i = 0; i < body.size(); ++i) {
            // A backslash that ends the body has nothing to escape and is kept as it is.
            if (body[i] != '\\' || i + 1 == body.size()) {
                out += body[i];
                continue;
            }
            const char c = body[++i];
            if (c >= '0' && c <= '7') {
                int value = 0;
                // Up to three octal digits make one byte: \101 is 1 * 64 + 0 * 8 + 1 = 65, an "A".
                // The loop stops one past the last digit, and the step back leaves the outer
                // loop's own increment to move on.
                for (int n = 0; n < 3 && i < body.size() && body[i] >= '0' && body[i] <= '7'; ++n)
                    value = value * 8 + (body[i++] - '0');
                --i;
                out += static_cast<char>(value);
            } else if (c == 'x' && i + 2 < body.size()) {
                out += static_cast<char>(std::strtol(body.substr(i + 1, 2).c_str(), nullptr, 16));
                i += 2;
            } else {
                out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
            }
        }
        return out;
    }

    // The path `-y` shows after a descriptor: "3</tmp/rom.nds>".
    std::string pathOf(const std::string& descriptor)
    {
        const auto open = descriptor.find('<');
        if (open == std::string::npos || descriptor.back() != '>')
            return {};
        // Drops the "<" and what precedes it, and the closing ">": "3</tmp/rom.nds>" has 15
        // characters with "<" at 1, so 15 - 1 - 2 = 12 remain.
        return descriptor.substr(open + 1, descriptor.size() - open - 2);
    }

    // A path argument, read from `directory` (a descriptor argument) when relative.
    std::string pathArgument(const std::string& directory, const std::string& quoted)
    {
        const std::string path = unquoted(quoted);
        if (!path.empty() && path.front() == '/')
            return canonical(path);
        const std::string base = pathOf(directory);
        return canonical(base.empty() ? path : base + "/" + path);
    }

    // Stops at the first character that is no digit, so text after the number does no harm; base 0
    // also accepts 0x values.
    long long number(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 0); }

    // A failed call is logged with a result such as "-1 ENOENT (...)", hence the test for a
    // leading minus.
    bool succeeded(const Call& call) { return !call.result.empty() && call.result[0] != '-'; }

    // The value of "key=" inside "{l_type=F_WRLCK, l_start=12, ...}".
    std::string field(const std::string& structure, const std::string& key)
    {
        const auto at = structure.find(key + "=");
        if (at == std::string::npos)
            return {};
        const auto start = at + key.size() + 1;
        // The value ends at the next comma or at the closing brace, so the last field is found
        // too.
        const auto end = structure.find_first_of(",}", start);
        return structure.substr(start, end - start);
    }

    // Calls that name a path (opens, removals) are handled first, as they take it from a quoted
    // argument. The others take it from the descriptor in their first argument, and count only
    // when they succeeded.
    void count(const Call& call, std::map<std::string, SystemCallTrace::FileCalls>& files)
    {
        const auto& a = call.args;
        const std::string& name = call.name;
        if (name == "openat" || name == "open" || name == "creat") {
            const bool at = name == "openat";
            if (a.size() < (at ? 2u : 1u))
                return;
            const std::string path = at ? pathArgument(a[0], a[1]) : pathArgument({}, a[0]);
            // Made before the result is looked at, so a file that could not be opened still gets
            // an entry.
            auto& file = files[path];
            if (!succeeded(call)) {
                ++file.failedOpens;
                return;
            }
            ++file.opens;
            const std::string flags = a.size() > (at ? 2u : 1u) ? a[at ? 2 : 1] : std::string();
            if (name == "creat" || flags.find("O_CREAT") != std::string::npos)
                ++file.creations;
            return;
        }
        if (name == "unlink" || name == "unlinkat") {
            const bool at = name == "unlinkat";
            if (succeeded(call) && a.size() >= (at ? 2u : 1u))
                ++files[at ? pathArgument(a[0], a[1]) : pathArgument({}, a[0])].removals;
            return;
        }
        if (a.empty() || !succeeded(call))
            return;
        const std::string path = pathOf(a[0]);
        if (path.empty())
            return;
        auto& file = files[canonical(path)];
        const long long result = number(call.result);
        // The length is the call's result, not the size asked for, so a short read counts as what
        // it returned. Only the positional forms carry an offset, as their fourth argument; the
        // others get -1.
        if (name == "read" || name == "pread64") {
            file.reads.push_back(
                { name == "pread64" && a.size() >= 4 ? number(a[3]) : -1, result });
        } else if (name == "write" || name == "pwrite64") {
            file.writes.push_back(
                { name == "pwrite64" && a.size() >= 4 ? number(a[3]) : -1, result });
        } else if (name == "fsync" || name == "fdatasync") {
            ++file.flushes;
        } else if (name == "fallocate" && a.size() >= 4) {
            // The arguments are descriptor, mode, offset and length, so the span is the last two.
            file.reserves.push_back({ number(a[2]), number(a[3]) });
        } else if (name == "fcntl" && a.size() >= 3) {
            const std::string& command = a[1];
            const bool setsLock = command == "F_SETLK" || command == "F_SETLKW"
                || command == "F_OFD_SETLK" || command == "F_OFD_SETLKW";
            const std::string type = field(a[2], "l_type");
            if (setsLock && type != "F_UNLCK") {
                // Holds for the first lock alone, while the list is still empty, so the number of
                // reads is frozen at that moment. The push below must come after this test.
                if (file.locks.empty())
                    file.readsBeforeFirstLock = static_cast<int>(file.reads.size());
                const SystemCallTrace::Span span { number(field(a[2], "l_start")),
                    number(field(a[2], "l_len")) };
                file.locks.push_back(span);
                if (type == "F_WRLCK")
                    file.writeLocks.push_back(span);
            }
        }
    }

    // This process's environment, but for LeakSanitizer, which cannot run
    // under ptrace and fails the traced program of a sanitized build.
    std::vector<std::string> tracedEnvironment()
    {
        std::vector<std::string> env;
        // Existing options are kept and the setting is appended, as the later one wins:
        // "ASAN_OPTIONS=abort_on_error=1" becomes "ASAN_OPTIONS=abort_on_error=1:detect_leaks=0".
        std::string asan = "ASAN_OPTIONS=detect_leaks=0";
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("ASAN_OPTIONS=", 0) == 0)
                asan = entry + ":detect_leaks=0";
            else
                env.push_back(entry);
        }
        env.push_back(asan);
        return env;
    }

    // Returns the exit status, or -1 when the program could not be started or was ended by a
    // signal. The pointer arrays point into args and env, so both must stay alive and unchanged
    // until the spawn returns.
    int spawnAndWait(std::vector<std::string> args)
    {
        std::vector<std::string> env = tracedEnvironment();
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        // Looks the program up in PATH, which is how plain "strace" is found.
        const int spawned
            = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return -1;
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

} // namespace

std::int64_t SystemCallTrace::FileCalls::bytesRead() const
{
    std::int64_t total = 0;
    for (const Span& read : reads)
        total += read.length;
    return total;
}

int SystemCallTrace::FileCalls::readsOf(std::int64_t offset, std::int64_t length) const
{
    int n = 0;
    for (const Span& read : reads) {
        // Half-open spans overlap: a read of 50 bytes at 100 counts for a span starting at 149 but
        // not for one starting at 150. Reads at the file position have no known offset and are
        // left out.
        if (read.offset >= 0 && read.offset < offset + length && offset < read.offset + read.length)
            ++n;
    }
    return n;
}

int SystemCallTrace::FileCalls::locksOf(std::int64_t offset, std::int64_t length) const
{
    int n = 0;
    for (const Span& lock : locks) {
        // Equality, not overlap: a wider lock that covers the span is not counted.
        if (lock.offset == offset && lock.length == length)
            ++n;
    }
    return n;
}

const SystemCallTrace::FileCalls& SystemCallTrace::Result::of(const std::string& path) const
{
    // Static, so the reference stays valid after the return; a reference to a found entry lives
    // only as long as its Result.
    static const FileCalls none;
    const auto found = files.find(canonical(path));
    return found == files.end() ? none : found->second;
}

SystemCallTrace::Result SystemCallTrace::run(const std::vector<std::string>& argv)
{
    Result result;
    const char* tmp = std::getenv("TMPDIR");
    std::string log = std::string(tmp && *tmp ? tmp : "/tmp") + "/quendle-strace-XXXXXX";
    // Replaces the X's inside log itself, which from here on names the new file. Only the name is
    // needed, as strace opens the log by it.
    const int fd = ::mkstemp(log.data());
    if (fd < 0) {
        result.error = "cannot make a file for the log";
        return result;
    }
    ::close(fd);
    // The command's status comes back through strace's own.
    std::vector<std::string> args { "strace", "-f", "-qq", "-y", "-s", "0", "-e", "signal=none",
        "-e", kCalls, "-o", log, "--" };
    // Placed after "--", so that the command's own options are not read as strace's.
    args.insert(args.end(), argv.begin(), argv.end());
    // Returns only once strace has ended, so the log is complete when it is read below.
    result.exitCode = spawnAndWait(args);
    std::ifstream in(log);
    std::string line;
    bool any = false;
    while (std::getline(in, line)) {
        Call call;
        if (parse(line, call)) {
            any = true;
            count(call, result.files);
        }
    }
    std::remove(log.c_str());
    // Rests on at least one parsed line, not on the exit code, which may also be the command's own
    // failure.
    result.traced = any;
    if (!any)
        result.error = "strace left no log (is it installed, and is ptrace allowed?)";
    return result;
}

bool SystemCallTrace::available()
{
    // Makes a real trace of a trivial command, so each call costs a process run; nothing is
    // remembered between calls.
    const auto result = run({ "/bin/true" });
    return result.traced && result.exitCode == 0;
}

} // namespace quendle
