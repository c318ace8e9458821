// The console for a pipe, a file or a scheduled job: no screen and no
// escape sequence, only the messages (banner texts, status texts, phase
// titles and echoed lines) as plain lines, in UTF-8.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace kalo {

class PlainFrontEnd : public ConsoleListener {
 public:
  // `write` receives the output bytes.
  explicit PlainFrontEnd(std::function<void(std::string_view)> write);
  void Message(std::string_view line) override;

 private:
  std::function<void(std::string_view)> write_;
};

}  // namespace kalo
