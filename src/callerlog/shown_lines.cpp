#include "callerlog/shown_lines.h"

namespace kalo {

void ShownLines::Write(Console& console, int color, std::string_view text) {
  console.SetColor(color, 0);
  console.Tab(7);
  console.PrintLine(text, Echo::No);
}

std::string* ShownLines::Slot(Console& console, int color) {
  // Lines may wait only on an unwatched screen, from a cursor inside the
  // text area (so that they change nothing outside it) and with no echoed
  // text pending (which their line ends would hand over).
  if (count_ == 0 && (console.Watched() || console.EchoPending() ||
                      console.CursorRow() < console.TextAreaTop() ||
                      console.CursorRow() > console.TextAreaBottom())) {
    return nullptr;
  }
  if (count_ == kMostWaiting) Flush(console);
  if (count_ == waiting_.size()) waiting_.push_back(Line{});
  Line& line = waiting_[count_++];
  line.color = color;
  return &line.text;
}

void ShownLines::Show(Console& console, int color, std::string_view text) {
  if (std::string* slot = Slot(console, color)) {
    slot->assign(text);
  } else {
    Write(console, color, text);
  }
}

void ShownLines::ShowAndTake(Console& console, int color, std::string& text) {
  if (std::string* slot = Slot(console, color)) {
    slot->swap(text);
  } else {
    Write(console, color, text);
  }
}

void ShownLines::Flush(Console& console) {
  for (size_t i = 0; i < count_; ++i) Write(console, waiting_[i].color, waiting_[i].text);
  count_ = 0;
}

void ShownLines::DropBeforeClearing(Console& console) {
  if (count_ == 0) return;
  console.SetColor(waiting_[count_ - 1].color, 0);
  count_ = 0;
}

}  // namespace kalo
