// Benchmark helper: our code and a peer doing the same work, timed alternately in each iteration
// so that both see the same machine, with the ratio of their times as a counter.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

/// Runs `ours` then `peer` once per iteration and sets `counter` to our time over the peer's.
template <class Ours, class Peer>
void RunWithPeerRatio(benchmark::State& state, const std::string& counter, Ours ours, Peer peer) {
  using Clock = std::chrono::steady_clock;
  Clock::duration ourTime{}, peerTime{};
  for (auto _ : state) {
    auto start = Clock::now();
    ours();
    auto middle = Clock::now();
    peer();
    auto end = Clock::now();
    ourTime += middle - start;
    peerTime += end - middle;
  }
  state.counters[counter] =
      peerTime.count() > 0 ? static_cast<double>(ourTime.count()) / static_cast<double>(peerTime.count()) : 0.0;
}
