#include "web/web_printer.h"

#include "console/cp437.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

EM_JS(void, page_print, (const char* text), { zantoPage.print(UTF8ToString(text)); });
#endif

namespace zanto {

bool WebPrinter::begin() {
  bytes_.clear();
  return true;
}

bool WebPrinter::put(std::uint8_t byte) {
  bytes_ += static_cast<char>(byte);
  return true;
}

bool WebPrinter::end() {
#ifdef __EMSCRIPTEN__
  page_print(viewText(bytes_).c_str());
#endif
  return true;
}

std::string WebPrinter::viewText(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    // The channel follows every CR with an LF: the pair is one line end.
    if (byte == '\r') continue;
    if (byte == '\n' || byte == '\f') text += c;
    else appendUtf8(text, cp437ToUnicode(byte));
  }
  return text;
}

}  // namespace zanto
