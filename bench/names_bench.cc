// Names built to be hard: the short names of a folder whose names share their first letters, and
// (see the keyed tables) names and anchors chosen to fall on few slots of an unkeyed table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/short_names.h"

namespace {

// `count` names "abcdefghij00000.xyz" on: every alias has the stem ABCDEF, ABCDE, ABCD, ...
std::vector<std::string> SharedFirstLetters(std::size_t count) {
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string number = std::to_string(i);
    names.push_back("abcdefghij" + std::string(5 - std::min<std::size_t>(5, number.size()), '0') +
                    number + ".xyz");
  }
  return names;
}

void BM_ShortNamesSharedFirstLetters(benchmark::State& state) {
  const std::vector<std::string> names =
      SharedFirstLetters(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(webtrawl::platform::ShortNames(names));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ShortNamesSharedFirstLetters)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
