// ours
#include "ErrorSink.h"

// std
#include <cstdlib>

namespace quendle {

// Writes each message as a line on the error stream instead of showing a box, and notes that
// something was reported.
ErrorSink::ErrorSink(std::ostream& err)
    : err_(err)
{
}

void ErrorSink::showMessage(const std::string& text, MessageIcon, const std::string& title)
{
    // HexFunctions titles its boxes "Error: <number>".
    static const std::string kPrefix = "Error: ";
    reported_ = true;
    // "Error: 12" stores 12; any other title leaves the earlier number as it was.
    if (title.compare(0, kPrefix.size(), kPrefix) == 0) {
        number_ = std::atoi(title.c_str() + kPrefix.size());
        err_ << "quendle-trades: Error " << number_ << ": " << text << '\n';
    } else {
        err_ << "quendle-trades: " << text << '\n';
    }
}

} // namespace quendle
