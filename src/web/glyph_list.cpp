// Prints the code points of the code page 437 glyphs, the characters the
// page's font subset must hold, as pyftsubset's --unicodes list.
#include <cstdio>

#include "console/cp437.h"

int main() {
  for (const char32_t code : zanto::kCp437Unicode)
    std::printf("U+%04X,", static_cast<unsigned>(code));
  // The cursor's and print view's blanks and the replacement for unknown bytes.
  std::printf("U+0020,U+003F\n");
}
