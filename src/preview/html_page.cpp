/*
 * Builds static HTML from played terminal rows and from lists of index entries. Both kinds of page
 * start from a shared head, then add their body and close the tags. Titles, names and glyphs are
 * escaped on their way into the markup. A screen row is cut into runs of equal colours, and a run
 * gets a span only when its colours differ from the page's defaults.
 */
#include "preview/html_page.h"

#include <cstddef>

#include "text/cp437.h"

namespace kalo::preview {

namespace {

// In the PC's order, not ANSI's: 1 is blue and 4 is red. Each colour's bright form lies 8 further
// on, so bold light grey, 7 + 8, is white at 15.
const char* const kPalette[16] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

// Code page 437's blanks: NUL, space and 255 (a no-break space).
bool IsBlank(unsigned char c) { return c == 0 || c == ' ' || c == 255; }

// A cell with the colours it is drawn in: a full block (219) is all
// foreground, so its background is drawn in that colour too, and blocks
// side by side show no seams where the font's glyphs do not quite meet.
Cell Drawn(Cell cell) {
  if (cell.ch == 219) cell.background = cell.foreground;
  return cell;
}

// The head of a page up to and including <body>.
std::string PageHead(std::string_view title, std::string_view style) {
  std::string out =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<title>";
  out += HtmlEscape(title);
  out += "</title>\n<style>\n";
  // The style goes in unescaped: character references are not decoded inside a style element, so
  // escaping would spoil the quoted font names.
  out += style;
  out += "</style>\n</head>\n<body>\n";
  return out;
}

// The span height must equal the line height of 18px, or coloured runs would leave gaps or overlap
// between rows.
const char* const kScreenStyle =
    "html, body { margin: 0; background: #000000; }\n"
    "pre { margin: 0; padding: 8px; width: 80ch; color: #AAAAAA; background: #000000;\n"
    "      font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", Consolas, monospace;\n"
    "      font-size: 16px; line-height: 18px; }\n"
    "/* A coloured run fills the whole height of its row, as on a terminal. */\n"
    "pre span { display: inline-block; height: 18px; vertical-align: top; }\n";

const char* const kIndexStyle =
    "body { margin: 0; padding: 8px 16px; background: #000000; color: #AAAAAA;\n"
    "       font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", Consolas, monospace; font-size: 16px; }\n"
    "a { color: #55FFFF; }\n"
    "h1 { color: #FFFFFF; font-size: 16px; }\n"
    ".file { color: #555555; }\n";

}  // namespace

// The mask keeps the index inside the table (17 gives entry 1). The view points at a string
// literal, so it stays valid for the whole run.
std::string_view VgaColour(std::uint8_t index) { return kPalette[index & 15]; }

std::string UrlEncode(std::string_view name) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (char ch : name) {
    // Unsigned, so that bytes from 0x80 up give digit indices 0 to 15 below and not negative ones.
    unsigned char c = static_cast<unsigned char>(ch);
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += ch;
    } else {
      out += '%';
      // High half first: a space, 0x20, becomes %20.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so the & of a reference just added is not escaped again.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c; break;
    }
  }
  return out;
}

std::string ScreenTitle(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    std::size_t first = 0;
    std::size_t end = row.size();
    while (first < end && IsBlank(row[first].ch)) ++first;
    while (end > first && IsBlank(row[end - 1].ch)) --end;
    // A row of nothing but blanks, or with no cells, leaves the two ends together.
    if (first == end) continue;
    std::string text;
    for (std::size_t i = first; i < end; ++i) text += static_cast<char>(row[i].ch);
    // Converted only after trimming, because the blank test works on code page 437 bytes.
    return Cp437ToUtf8(text);
  }
  return {};
}

std::string ScreenPage(const std::vector<Row>& rows, std::string_view title) {
  std::string out = PageHead(title, kScreenStyle);
  out += "<pre>";
  for (const Row& row : rows) {
    // Blanks on black at the end of a row look as the empty rest of it.
    std::size_t end = row.size();
    while (end > 0 && IsBlank(row[end - 1].ch) && row[end - 1].background == kDefaultBackground) --end;
    std::size_t i = 0;
    while (i < end) {
      // Runs are compared by drawn colours, not stored ones. The first cell matches itself, so
      // each run takes at least one cell and the outer loop moves on.
      const Cell first = Drawn(row[i]);
      std::string run;
      for (; i < end; ++i) {
        const Cell cell = Drawn(row[i]);
        if (cell.foreground != first.foreground || cell.background != first.background) break;
        run += HtmlEscape(Cp437Glyph(cell.ch));
      }
      // The pre element's own style already gives 7 on 0, #AAAAAA on #000000, so such a run needs
      // no span.
      bool plain = first.foreground == kDefaultForeground && first.background == kDefaultBackground;
      if (plain) {
        out += run;
        continue;
      }
      out += "<span style=\"color: ";
      out += VgaColour(first.foreground);
      if (first.background != kDefaultBackground) {
        out += "; background: ";
        out += VgaColour(first.background);
      }
      out += "\">";
      out += run;
      out += "</span>";
    }
    // Written for empty rows too, so that the rows below keep their places.
    out += '\n';
  }
  out += "</pre>\n</body>\n</html>\n";
  return out;
}

std::string IndexPage(const std::vector<IndexEntry>& entries) {
  std::string out = PageHead("Bulletins", kIndexStyle);
  out += "<h1>Bulletins</h1>\n";
  if (entries.empty()) {
    out += "<p>No .CLR bulletins.</p>\n";
  } else {
    out += "<ul>\n";
    for (const IndexEntry& e : entries) {
      out += "<li><a href=\"";
      // Percent-encoding comes first, so that a # or ? in a name stays part of the path; the
      // escaping then guards the attribute.
      out += HtmlEscape(UrlEncode(e.pageName));
      out += "\">";
      out += HtmlEscape(e.title);
      out += "</a> <span class=\"file\">";
      out += HtmlEscape(e.fileName);
      out += "</span></li>\n";
    }
    out += "</ul>\n";
  }
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace kalo::preview
