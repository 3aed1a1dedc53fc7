#pragma once

// ours
#include "MessageSink.h"

// std
#include <ostream>

namespace quendle {

// Where HexFunctions reports: "Error N: description" on standard error
// instead of a box, remembering the last number so the exit code can follow.
class ErrorSink : public MessageSink {
public:
    explicit ErrorSink(std::ostream& err);

    void showMessage(const std::string& text, MessageIcon icon, const std::string& title) override;

    bool reported() const { return reported_; }
    int lastNumber() const { return number_; }

private:
    std::ostream& err_;
    bool reported_ = false;
    int number_ = 0;
};

} // namespace quendle
