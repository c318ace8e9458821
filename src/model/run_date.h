// The system date of a run, read once at its start.
#pragma once

#include <string>

namespace kalo {

struct RunDate {
  std::string text;  // MM-DD-YYYY, as DOS gives it
  int month = 0;     // characters 1 and 2
  int day = 0;       // characters 4 and 5
  int year = 0;      // the last four characters
};

// The parts of a date text, each read as the number it begins with.
RunDate ReadRunDate(const std::string& mmddyyyy);

}  // namespace kalo
