// ours
#include "FileTableTarget.h"
#include "FreeSpaceTarget.h"
#include "HexTarget.h"
#include "JournalTarget.h"
#include "MessageTarget.h"
#include "PatchTarget.h"
#include "SessionTarget.h"

// std
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

// The editor moves a few bytes at a time: one allocation of more than this is
// a fault, the same limit the fuzzers run under (-malloc_limit_mb=64). It is
// refused at once, so that such an input fails quickly instead of filling
// the machine's memory.
namespace {
constexpr std::size_t kAllocationLimit = 64u << 20;
std::size_t refusedAllocation = 0;
} // namespace

void* operator new(std::size_t size)
{
    if (size > kAllocationLimit) {
        refusedAllocation = size;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
// The library's temporary buffers (stable_sort) ask without throwing; they
// must come from the same heap as everything freed below.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (size > kAllocationLimit) {
        refusedAllocation = size;
        return nullptr;
    }
    return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return ::operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// Feeds every file of a corpus to a fuzz target's body, without libFuzzer:
//   fuzz_replay [--trace] session|hex|message|filetable|freespace|journal|patch FILE-OR-FOLDER...
// --trace prints each session's commands and messages. Ends with 1 when any
// input breaks an invariant, 2 on bad arguments.
int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    int first = 1;
    const bool trace = argc > 1 && std::string(argv[1]) == "--trace";
    if (trace)
        ++first;
    if (argc < first + 2) {
        std::fprintf(stderr,
            "usage: %s [--trace] session|hex|message|filetable|freespace|journal|patch "
            "FILE-OR-FOLDER...\n",
            argv[0]);
        return 2;
    }
    const std::string target = argv[first];
    if (target != "session" && target != "hex" && target != "message" && target != "filetable"
        && target != "freespace" && target != "journal" && target != "patch") {
        std::fprintf(stderr, "unknown target %s\n", target.c_str());
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = first + 1; i < argc; ++i) {
        const fs::path given = argv[i];
        if (fs::is_directory(given)) {
            for (const auto& entry : fs::directory_iterator(given)) {
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
            }
        } else if (fs::is_regular_file(given)) {
            inputs.push_back(given);
        } else {
            std::fprintf(stderr, "no such corpus: %s\n", given.c_str());
            return 2;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "the corpus is empty\n");
        return 2;
    }
    std::sort(inputs.begin(), inputs.end());
    int failed = 0;
    for (const fs::path& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        const std::vector<char> bytes { std::istreambuf_iterator<char>(in), {} };
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        std::string log;
        std::string report;
        try {
            report = target == "session"
                ? quendle::SessionTarget::run(data, bytes.size(), trace ? &log : nullptr)
                : target == "hex"       ? quendle::HexTarget::run(data, bytes.size())
                : target == "message"   ? quendle::MessageTarget::run(data, bytes.size())
                : target == "filetable" ? quendle::FileTableTarget::run(data, bytes.size())
                : target == "journal"   ? quendle::JournalTarget::run(data, bytes.size())
                : target == "patch"     ? quendle::PatchTarget::run(data, bytes.size())
                                        : quendle::FreeSpaceTarget::run(data, bytes.size());
        } catch (const std::bad_alloc&) {
            report = "asked for " + std::to_string(refusedAllocation)
                + " bytes at once; the program would end here\n";
        }
        if (trace)
            std::printf("== %s\n%s", input.c_str(), log.c_str());
        if (!report.empty()) {
            ++failed;
            std::printf("FAILED %s\n%s\n", input.c_str(), report.c_str());
        }
    }
    std::printf("%zu inputs, %d failed\n", inputs.size(), failed);
    return failed == 0 ? 0 : 1;
}
