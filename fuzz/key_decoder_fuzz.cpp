// The terminal's key decoder over any bytes: every byte is used up once no
// more can follow, no more keys come out than bytes went in, how the bytes
// were split into reads makes no difference, and nothing is left waiting on
// a time already past (a reader would spin on it). Byte 0: bit 0 UTF-8, bit 1
// a table of key strings as a terminal's entry gives.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/check.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_traits.h"

namespace {

using namespace zanto;
using namespace zanto::fuzz;
using namespace std::chrono_literals;

std::vector<Key> drain(KeyDecoder& decoder, KeyDecoder::Duration at, std::size_t bytes) {
  std::vector<Key> keys;
  while (auto key = decoder.take(at)) {
    keys.push_back(*key);
    require(keys.size() <= bytes, "no more keys than bytes");
  }
  if (const auto decide = decoder.decideAt())
    require(*decide > at, "nothing waits on a time already past");
  return keys;
}

// A terminal's own key strings, some of which the common forms read otherwise.
const std::vector<KeyString>& someKeyStrings() {
  static const std::vector<KeyString> strings =
      terminalKeyStrings("st-256color", [](const char* name) -> std::string {
        const std::string n = name;
        if (n == "kdch1") return "\x1b[3~";
        if (n == "kf1") return "\x1b[M";  // the mouse report's start
        if (n == "kEND5") return "\x1b[9q";
        if (n == "kLFT3") return "\x1b\x1bOD";
        return {};
      });
  return strings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 2048) return 0;
  const bool utf8 = data[0] & 1;
  static const std::vector<KeyString> none;
  const std::vector<KeyString>& keyStrings = (data[0] & 2) != 0 ? someKeyStrings() : none;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  for (std::string_view rest = bytes; !rest.empty();) {
    const DecodeStep step = decodeKey(rest, true, utf8, keyStrings);
    require(step.used > 0 && step.used <= rest.size(), "an expired decode uses up bytes");
    rest.remove_prefix(step.used);
  }

  const KeyDecoder::Duration start = 1h, later = start + 10s;
  KeyDecoder whole(utf8, keyStrings);
  whole.feed(bytes, start);
  const std::vector<Key> expected = drain(whole, later, bytes.size());

  // The same bytes in reads of 1 to 8 bytes, chosen by the bytes themselves.
  KeyDecoder split(utf8, keyStrings);
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t n = std::min<std::size_t>(1 + (static_cast<std::uint8_t>(bytes[at]) + at) % 8,
                                                bytes.size() - at);
    split.feed(bytes.substr(at, n), start);
    at += n;
  }
  require(drain(split, later, bytes.size()) == expected,
          "the same keys however the bytes are split");
  return 0;
}
