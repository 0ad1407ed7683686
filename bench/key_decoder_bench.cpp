// Input that never finishes a key sequence: ESC [ followed by "1;" over and
// over, read 256 bytes at a time as the terminal reads. Each byte must cost
// the same however long the run, so the time grows with the length alone.
// Then a storm of cursor keys in the forms of several terminals, decoded with
// a terminal entry's key strings as the program reads them, and a terminal
// string that never ends.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/key_decoder.h"
#include "terminal/terminal_traits.h"

namespace zanto {
namespace {

// xterm's strings for the modified cursor and editing keys (about 80, as its entry has).
std::vector<KeyString> xtermLikeKeyStrings() {
  return terminalKeyStrings("xterm-256color", [](const char* name) -> std::string {
    const std::string n = name;
    static const std::vector<std::pair<std::string, std::string>> keys = {
        {"kUP", "1;%A"},  {"kDN", "1;%B"},  {"kLFT", "1;%D"}, {"kRIT", "1;%C"}, {"kHOM", "1;%H"},
        {"kEND", "1;%F"}, {"kPRV", "5;%~"}, {"kNXT", "6;%~"}, {"kIC", "2;%~"},  {"kDC", "3;%~"}};
    for (const auto& [cap, form] : keys) {
      if (n.substr(0, cap.size()) != cap) continue;
      const std::string suffix = n.substr(cap.size());
      if (suffix.size() > 1) continue;
      std::string bytes = "\x1b[" + form;
      bytes.replace(bytes.find('%'), 1, suffix.empty() ? "2" : suffix);
      return bytes;
    }
    return {};
  });
}

void decodeInReads(benchmark::State& bench, const std::string& bytes,
                   const std::vector<KeyString>& keyStrings) {
  const std::string_view all(bytes);
  for (auto _ : bench) {
    KeyDecoder decoder(true, keyStrings);
    std::size_t keys = 0;
    for (std::size_t at = 0; at < all.size(); at += 256) {
      decoder.feed(all.substr(at, 256), std::chrono::milliseconds(0));
      while (decoder.take(std::chrono::milliseconds(0))) ++keys;
    }
    benchmark::DoNotOptimize(keys);
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations()) *
                          static_cast<std::int64_t>(all.size()));
}

void unfinishedSequence(benchmark::State& bench) {
  const auto size = static_cast<std::size_t>(bench.range(0));
  std::string bytes = "\x1b[";
  while (bytes.size() < size) bytes += "1;";
  decodeInReads(bench, bytes, {});
}
BENCHMARK(unfinishedSequence)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

void cursorKeyStorm(benchmark::State& bench) {
  std::string bytes;
  while (bytes.size() < (1u << 20))
    bytes += "\x1b[D\x1bOD\x1b[1;5D\x1b[3~\x1b[7$\x1b\x1b[D\x1b[1;2H";
  decodeInReads(bench, bytes, xtermLikeKeyStrings());
}
BENCHMARK(cursorKeyStorm)->Unit(benchmark::kMillisecond);

void endlessString(benchmark::State& bench) {
  std::string bytes = "\x1b]0;";
  while (bytes.size() < (1u << 20)) bytes += "title ";
  decodeInReads(bench, bytes, {});
}
BENCHMARK(endlessString)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zanto

BENCHMARK_MAIN();
