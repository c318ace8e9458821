#include "platform/plain_front_end.h"

#include "text/basic_text.h"
#include "text/cp437.h"

namespace kalo {

PlainFrontEnd::PlainFrontEnd(std::function<void(std::string_view)> write)
    : write_(std::move(write)) {}

void PlainFrontEnd::Message(std::string_view line) {
  // Titles are centred with blanks of their own; a plain line needs none.
  std::string text = TrimBlanks(std::string(line));
  if (text.empty()) return;
  write_(Cp437ToUtf8(text) + "\n");
}

}  // namespace kalo
