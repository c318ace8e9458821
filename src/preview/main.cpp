// kaloscope-preview DISPLAY_FOLDER [OUTPUT_FOLDER]: HTML pages that show
// the .CLR bulletins as a caller's terminal shows them.

#include <iostream>
#include <string>
#include <vector>

#include "preview/preview.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return kalo::preview::RunPreview(arguments, std::cout, std::cerr);
}
