#pragma once

// ours
#include "Command.h"

namespace quendle {

// `show` (a table for people, or --json) and `export` (the JSON alone).
class ShowCommand : public Command {
public:
    enum class Form { Show, Export };
    explicit ShowCommand(Form form)
        : form_(form)
    {
    }

    const char* name() const override;
    std::string summary() const override;
    void declare(Declarations& command) override;
    Rom rom() override;
    void run(CommandContext& context) override;

private:
    Form form_;
    std::string rom_;
    bool json_ = false;
};

} // namespace quendle
