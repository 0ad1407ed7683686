// Prints a footer the program draws, for the shell tests to look for:
//   screen_texts title|restart
#include <cstdio>
#include <string_view>

#include "app/screen_texts.h"

int main(int argc, char** argv) {
  const std::string_view which = argc == 2 ? argv[1] : "";
  if (which != "title" && which != "restart") {
    std::fprintf(stderr, "usage: screen_texts title|restart\n");
    return 2;
  }
  const std::string_view text = which == "title" ? zanto::kTitleFooter : zanto::kRestartFooter;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}
