#pragma once

// ours
#include "Command.h"
#include "TradeRecord.h"

// std
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// `set`: fields of one trade as the command line gives them, in one commit.
class SetCommand : public Command {
public:
    struct Options {
        int trade = 0;
        std::map<std::string, std::string> fields; // by the field's name
        std::map<std::string, std::string> optionNames; // for messages: "--id"
        std::string ivs;
        std::string nature;
        bool shiny = false;
        bool notShiny = false;
        std::optional<std::string> nickname;
        std::optional<std::string> trainer;
    };

    const char* name() const override { return "set"; }
    std::string summary() const override;
    void declare(CLI::App& command) override;
    Rom rom() override;
    void run(CommandContext& context) override;

private:
    // Every field of every game's records that a trade may be given, once.
    static std::vector<TradeRecord::FieldInfo> everyField();
    void declareFields(CLI::App& command);
    bool empty() const;
    // The change the options ask for; every wrong value is added to `errors`.
    ChangeSet plan(RomHandle& rom, std::vector<std::string>& errors) const;

    std::string rom_;
    Options options_;
    WriteOptions write_;
    // Every field of every game's records, by its name; which of them the
    // ROM's own records have is known once it is open.
    std::map<std::string, std::string> values_;
    std::map<std::string, CLI::Option*> given_;
    CLI::Option* nickname_ = nullptr;
    CLI::Option* trainer_ = nullptr;
};

} // namespace quendle
