#pragma once

// ours
#include "Command.h"

// std
#include <chrono>
#include <string>
#include <vector>

namespace quendle {

// `import`: a JSON document as `export` writes it, applied in one commit.
class ImportCommand : public Command {
public:
    // No document of four trades comes near this; more is not read at all.
    static constexpr std::size_t kLargestDocument = 1u << 20;
    // How long a named pipe may go without a program opening it to write.
    static constexpr std::chrono::milliseconds kWriterWait { 5000 };

    const char* name() const override { return "import"; }
    std::string summary() const override;
    void declare(Declarations& command) override;
    // The write options, as the line names them.
    bool declaresOnDemand() const override { return true; }
    Rom rom() override;
    void run(CommandContext& context) override;

    // The document's text, read from `file` or, for "-", from `in`, at most
    // kLargestDocument bytes; throws CommandFailure (3 when it can't be read,
    // 1 when it is larger). A named pipe that no program opens for writing
    // within `writerWait` can't be read; once one has, it is read to its end
    // as standard input is.
    static std::string readDocument(const std::string& file, std::istream& in,
        std::chrono::milliseconds writerWait = kWriterWait);

private:
    std::string rom_;
    std::string file_;
    WriteOptions write_;
};

} // namespace quendle
