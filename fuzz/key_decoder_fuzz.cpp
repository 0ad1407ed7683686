// The terminal's key decoder over any bytes: every byte is used up once no
// more can follow, no more keys come out than bytes went in, how the bytes
// were split into reads makes no difference, and nothing is left waiting on
// a time already past (a reader would spin on it).
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "key_decoder.h"
#include "support/check.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 2048) return 0;
  const bool utf8 = data[0] & 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  for (std::string_view rest = bytes; !rest.empty();) {
    const DecodeStep step = decodeKey(rest, true, utf8);
    require(step.used > 0 && step.used <= rest.size(), "an expired decode uses up bytes");
    rest.remove_prefix(step.used);
  }

  const KeyDecoder::Duration start = 1h, later = start + 10s;
  KeyDecoder whole(utf8);
  whole.feed(bytes, start);
  const std::vector<Key> expected = drain(whole, later, bytes.size());

  // The same bytes in reads of 1 to 8 bytes, chosen by the bytes themselves.
  KeyDecoder split(utf8);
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
