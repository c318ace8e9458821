/*
 * Cuts a date text into its parts by position: 03-15-1994 gives month 3, day 15 and year 1994.
 */
#include "model/run_date.h"

#include "text/basic_text.h"
#include "text/number_text.h"

namespace kalo {

RunDate ReadRunDate(const std::string& text) {
  RunDate d;
  d.text = text;
  d.month = static_cast<int>(TextToNumber(Left(text, 2)));
  d.day = static_cast<int>(TextToNumber(Mid(text, 4, 2)));
  d.year = static_cast<int>(TextToNumber(Right(text, 4)));
  return d;
}

}  // namespace kalo
