// The exit screen's contact lines in the page, whose visitors have neither
// the manual page nor the README: the page's own Help describes the keys.
#pragma once

#include "app/screens.h"

namespace zanto {

inline const ContactLines& webContactLines() {
  static const ContactLines lines{
      " See this page's Help, below the",
      " screen, for the keys, the menus",
      " and printing.",
      " Free to copy and share.",
  };
  return lines;
}

}  // namespace zanto
