// ours
#include "ProgramRun.h"
#include "ScratchDir.h"

// std
#include <fstream>
#include <sstream>
#include <stdexcept>

// POSIX
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// Runs the program under test once in a child process and hands back its exit code with the text
// it wrote. The input goes into a scratch file first, the child's three standard streams are
// opened on files, and the parent waits for the child to end before it reads those files.
extern char** environ;

namespace quendle {

namespace {

    std::string slurp(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

} // namespace

ProgramRun::Result ProgramRun::run(
    const std::vector<std::string>& args, const std::string& input, const std::string& stdoutPath)
{
    // Files, not pipes: nothing to drain while the program runs.
    ScratchDir dir;
    const std::string in = dir.path("in"), out = dir.path("out"), err = dir.path("err");
    // The temporary stream closes at the end of this statement, so the input is flushed before the
    // child opens it.
    std::ofstream(in, std::ios::binary) << input;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1,
        stdoutPath.empty() ? out.c_str() : stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> all { QUENDLE_TRADES_PROGRAM };
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `all`, which must be complete before the loop and
    // outlive the spawn.
    for (std::string& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        throw std::runtime_error("cannot start " + all[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Result result;
    // Death by a signal is reported as a shell does it: signal 11 gives 128 + 11 = 139.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = stdoutPath.empty() ? slurp(out) : std::string();
    result.err = slurp(err);
    return result;
}

} // namespace quendle
