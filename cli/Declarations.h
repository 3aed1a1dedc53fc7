#pragma once

// std
#include <cstddef>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}

namespace quendle {

// The arguments and options one command declares. CLI11 holds and parses
// them; only this class and CommandLine include its header, which builds its
// validators anew in every file that includes it, at each start of the
// program.
class Declarations {
public:
    class Item {
    public:
        Item() = default;
        explicit Item(CLI::Option* option)
            : option_(option)
        {
        }

        Item& required();
        // What the help shows for the value (" NEW").
        Item& text(const std::string& text);
        Item& range(int lowest, int highest);
        Item& excludes(const Item& other);
        // How often the line gave it.
        std::size_t count() const;

        explicit operator bool() const { return option_ != nullptr; }
        const CLI::Option* option() const { return option_; }

    private:
        CLI::Option* option_ = nullptr;
    };

    explicit Declarations(CLI::App& command)
        : command_(command)
    {
    }

    // `names`: "--output,-o", or an argument's own ("ROM").
    Item value(const std::string& names, std::string& into, const std::string& help);
    Item value(const std::string& names, int& into, const std::string& help);
    Item values(const std::string& names, std::vector<std::string>& into, const std::string& help);
    // "--dialogue,!--no-dialogue": the second name sets it false.
    Item flag(const std::string& names, bool& into, const std::string& help);
    // Whether an option of this name ("--dry-run") is declared already.
    bool has(const std::string& name) const;

private:
    CLI::App& command_;
};

} // namespace quendle
