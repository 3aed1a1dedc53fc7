#pragma once

// std
#include <string>

namespace quendle {

// Fixed: the title of every message box that has none of its own.
inline constexpr const char* kApplicationTitle = "Quendle";

enum class MessageIcon { None, Warning, Information };

// Where the model and the file access report to the user. The windows show a
// modal box; tests record what would have been shown.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    // An empty title stands for the application title.
    virtual void showMessage(const std::string& text, MessageIcon icon, const std::string& title)
        = 0;
};

} // namespace quendle
