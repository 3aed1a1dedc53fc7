// ours
#include "Declarations.h"

// CLI11
#include <CLI/CLI.hpp>

namespace quendle {

// Returns the Item itself, as the setters below do, so that calls can be chained onto a
// declaration. The Item must hold an option; a default-made one has a null pointer.
Declarations::Item& Declarations::Item::required()
{
    option_->required();
    return *this;
}

Declarations::Item& Declarations::Item::text(const std::string& text)
{
    option_->option_text(text);
    return *this;
}

// Both ends are allowed: range(1, 4) takes 1 and 4, while 0 or 5 makes the parse fail.
Declarations::Item& Declarations::Item::range(int lowest, int highest)
{
    option_->check(CLI::Range(lowest, highest));
    return *this;
}

// CLI11 records this on both options, so declaring it from one side is enough.
Declarations::Item& Declarations::Item::excludes(const Item& other)
{
    option_->excludes(other.option_);
    return *this;
}

std::size_t Declarations::Item::count() const { return option_->count(); }

// CLI11 keeps a reference to `into` and writes it during the parse, so the variable must outlive
// that.
Declarations::Item Declarations::value(
    const std::string& names, std::string& into, const std::string& help)
{
    return Item(command_.add_option(names, into, help));
}

Declarations::Item Declarations::value(const std::string& names, int& into, const std::string& help)
{
    return Item(command_.add_option(names, into, help));
}

Declarations::Item Declarations::values(
    const std::string& names, std::vector<std::string>& into, const std::string& help)
{
    return Item(command_.add_option(names, into, help));
}

Declarations::Item Declarations::flag(const std::string& names, bool& into, const std::string& help)
{
    return Item(command_.add_flag(names, into, help));
}

bool Declarations::has(const std::string& name) const
{
    return command_.get_option_no_throw(name) != nullptr;
}

} // namespace quendle
