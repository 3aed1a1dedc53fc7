#pragma once

// ours
#include "Command.h"
#include "TradeRecord.h"

// std
#include <functional>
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
    void declare(Declarations& command) override;
    // The fields, the IVs, nature, shininess and names are declared as the
    // line names them: CLI11 checks each new option against every one before
    // it, which for all of set's options cost more than the rest of a set.
    bool declaresOnDemand() const override { return true; }
    void declareNamed(Declarations& command, const std::vector<std::string>& words) override;
    void declareRest(Declarations& command) override;
    Rom rom() override;
    void run(CommandContext& context) override;

private:
    // Every field of every game's records that a trade may be given, once.
    static std::vector<TradeRecord::FieldInfo> everyField();
    // Adds the options of set's trade values whose names `wanted` takes
    // ("--item,--held-item"), each once.
    void declareValues(
        Declarations& command, const std::function<bool(const std::string&)>& wanted);
    void declareFields(
        Declarations& command, const std::function<bool(const std::string&)>& wanted);
    bool empty() const;
    // The change the options ask for; every wrong value is added to `errors`.
    ChangeSet plan(RomHandle& rom, std::vector<std::string>& errors) const;

    std::string rom_;
    Options options_;
    WriteOptions write_;
    // Every field of every game's records, by its name; which of them the
    // ROM's own records have is known once it is open.
    std::map<std::string, std::string> values_;
    std::map<std::string, Declarations::Item> given_;
    Declarations::Item ivs_;
    Declarations::Item nature_;
    Declarations::Item shiny_;
    Declarations::Item notShiny_;
    Declarations::Item nickname_;
    Declarations::Item trainer_;
    std::string nicknameText_;
    std::string trainerText_;
};

} // namespace quendle
