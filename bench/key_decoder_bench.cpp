// Input that never finishes a key sequence: ESC [ followed by "1;" over and
// over, read 256 bytes at a time as the terminal reads. Each byte must cost
// the same however long the run, so the time grows with the length alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <string_view>

#include "key_decoder.h"

namespace zanto {
namespace {

void unfinishedSequence(benchmark::State& bench) {
  const auto size = static_cast<std::size_t>(bench.range(0));
  std::string bytes = "\x1b[";
  while (bytes.size() < size) bytes += "1;";
  const std::string_view all(bytes);
  for (auto _ : bench) {
    KeyDecoder decoder(true);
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
BENCHMARK(unfinishedSequence)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zanto

BENCHMARK_MAIN();
