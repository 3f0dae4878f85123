// Names built to be hard: the short names of a folder whose names share their first letters, and
// names made to share one hash under the multiplicative hash the registry once used without a
// key. Keyed (common/keyed_hash.h), the registry files them as it files any names.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/file_node.h"
#include "platform/short_names.h"
#include "verify/registry.h"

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

// The inverse of an odd number modulo 2^64 (Newton's iteration).
constexpr std::uint64_t Inverse(std::uint64_t odd) {
  std::uint64_t x = odd;
  for (int i = 0; i < 6; ++i) x *= 2 - odd * x;
  return x;
}

// Names of 16 bytes that all had one hash under the unkeyed hash: eight bytes of a counter, then
// the eight that lead that hash, word by word, to the same end.
std::vector<std::string> CollidingNames(std::size_t count) {
  constexpr std::uint64_t kStep = 0x9E3779B97F4A7C15u, kEnd = 0xBF58476D1CE4E5B9u;
  auto mix = [](std::uint64_t h, std::uint64_t word) {
    h = (h ^ word) * kStep;
    return h ^ (h >> 32);
  };
  // The state before the last steps (h ^= h >> 29; h *= kEnd; h ^= h >> 32) that ends at 0,
  // and the word that takes a state there.
  std::uint64_t end = 0;
  end ^= end >> 32;
  end *= Inverse(kEnd);
  std::uint64_t before = end;
  for (int i = 0; i < 3; ++i) before = end ^ (before >> 29);
  const std::uint64_t unmixed = (before ^ (before >> 32)) * Inverse(kStep);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) {
    std::string first = std::to_string(i);
    first = std::string(8 - first.size(), 'n') + first;
    std::uint64_t w1;
    std::memcpy(&w1, first.data(), 8);
    const std::uint64_t w2 = mix(16 * kStep, w1) ^ unmixed;
    std::string name = first;
    name.append(reinterpret_cast<const char*>(&w2), 8);
    names.push_back(std::move(name));
  }
  return names;
}

// Every name made and looked up again, as a walk makes a node for each new name and finds it at
// every later link.
void BM_RegistryCollidingNames(benchmark::State& state) {
  const std::vector<std::string> names = CollidingNames(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    webtrawl::verify::Registry registry;
    for (const std::string& name : names) {
      if (registry.Find(name) == nullptr) registry.NewNode(name);
    }
    for (const std::string& name : names) benchmark::DoNotOptimize(registry.Find(name));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RegistryCollidingNames)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A page of as many anchors, each found by a fragment.
void BM_AnchorsColliding(benchmark::State& state) {
  const std::vector<std::string> names = CollidingNames(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    webtrawl::FileNode node;
    for (std::size_t i = 0; i < names.size(); ++i) {
      node.anchors.push_back({names[i], static_cast<std::uint32_t>(i + 1)});
    }
    webtrawl::verify::Registry registry;
    for (const std::string& name : names)
      benchmark::DoNotOptimize(registry.FirstAnchor(node, name));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnchorsColliding)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
