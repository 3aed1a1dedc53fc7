// ours
#include "ChildProcess.h"

// std
#include <cstdlib>
#include <cstring>

// POSIX
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program with its standard output on a pipe, splits what arrives into timed lines and
// waits for its exit; the lookups then search those lines from the first on. If the pipe or the
// spawn fails, the result comes back with started false and no lines.
extern char** environ;

namespace quendle {

long ChildProcess::Result::value(const std::string& key) const
{
    // The space ends the key: "vmhwm 5120" gives 5120 for "vmhwm", while "vmhwmx 1" does not
    // match.
    const std::string prefix = key + " ";
    for (const Line& line : lines) {
        if (line.text.compare(0, prefix.size(), prefix) == 0)
            return std::strtol(line.text.c_str() + prefix.size(), nullptr, 10);
    }
    return -1;
}

std::chrono::nanoseconds ChildProcess::Result::timeOf(const std::string& text) const
{
    for (const Line& line : lines) {
        if (line.text == text)
            return line.at;
    }
    return std::chrono::nanoseconds(-1);
}

std::string ChildProcess::besideSelf(const std::string& name)
{
    char self[4096];
    // readlink adds no terminating null, so the path is built from the count it returns.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return name;
    const std::string path(self, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/') + 1) + name;
}

ChildProcess::Result ChildProcess::run(
    const std::vector<std::string>& argv, const std::vector<std::string>& environment)
{
    Result result;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.insert(env.end(), environment.begin(), environment.end());
    // These pointers lead into the strings of env, which must not grow or change from here until
    // the spawn.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& a : args)
        argp.push_back(a.data());
    argp.push_back(nullptr);

    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    // Qt's start-up notes would interleave with the report.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    // posix_spawn does not search PATH, and it returns its error number rather than setting errno.
    const int spawned = ::posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return result;
    }
    result.started = true;

    std::string pending;
    char buffer[4096];
    // The read reports the end only when no write end is open, which is why the parent has closed
    // its own.
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        // Taken once per read, so lines that arrive together share one time.
        const auto now = std::chrono::steady_clock::now() - start;
        pending.append(buffer, static_cast<std::size_t>(n));
        // "painted\nvmh" yields "painted" and keeps "vmh" for the next read; a last line without a
        // newline is dropped.
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            result.lines.push_back({ pending.substr(0, end),
                std::chrono::duration_cast<std::chrono::nanoseconds>(now) });
            pending.erase(0, end + 1);
        }
    }
    ::close(pipeFds[0]);
    int status = 0;
    // A child ended by a signal keeps the exit status of -1.
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    return result;
}

} // namespace quendle
