// kaloscope-preview: writes an HTML page for each .CLR bulletin in a
// folder, showing it as a caller's 80-column ANSI terminal does, and an
// index.html that lists them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kalo::preview {

// The program with its arguments (without the program's name); messages
// go to `out`, errors to `err`. Returns the exit code: 0 done, 1 the
// folder could not be read or a page could not be written, 2 bad
// arguments.
int RunPreview(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace kalo::preview
