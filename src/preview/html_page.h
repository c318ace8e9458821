// HTML pages that show bulletins as a caller's terminal shows them, and
// the index page that lists them. The pages are static: no script.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "preview/ansi_screen.h"

namespace kalo::preview {

// The colour of the PC palette's entry 0 to 15 as "#RRGGBB".
std::string_view VgaColour(std::uint8_t index);

// `text` with &, <, >, " and ' written as HTML character references.
std::string HtmlEscape(std::string_view text);

// A file name as part of a link: everything but letters, digits and
// - . _ ~ is percent-encoded.
std::string UrlEncode(std::string_view name);

// The first row of the screen with something on it other than blanks,
// without the blanks around it, in UTF-8; empty when there is none.
std::string ScreenTitle(const std::vector<Row>& rows);

// The page that shows `rows` in 80 columns, in the palette's colours on
// black; `title` becomes the page's title.
std::string ScreenPage(const std::vector<Row>& rows, std::string_view title);

struct IndexEntry {
  std::string title;     // UTF-8
  std::string fileName;  // the bulletin's file, e.g. STATS.CLR
  std::string pageName;  // its page in the same folder as the index
};

// The index page: a list of the entries in the order given, each linking
// to its page.
std::string IndexPage(const std::vector<IndexEntry>& entries);

}  // namespace kalo::preview
