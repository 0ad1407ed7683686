// The program's texts are code page 437 bytes; the few non-ASCII characters are
// kept readable in the source as UTF-8 and turned into their bytes here.
#pragma once

#include <string>
#include <string_view>

namespace zanto {

// ASCII passes through; the box-drawing characters, the small square, », °, ±
// and é become their code page 437 bytes; anything else becomes '?'.
std::string cp437(std::string_view utf8);

}  // namespace zanto
