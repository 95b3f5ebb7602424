// Benchmark helper: our code and a peer doing the same work, timed alternately in each iteration
// so that both see the same machine, with the ratio of their times as a counter.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>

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

/// The CPU time of this thread, in nanoseconds: what the work costs, whatever else the machine runs.
inline long long ThreadCpuNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

/// Runs `ours` and each peer once per iteration, alternately, and sets each peer's counter to
/// our CPU time over the peer's.
template <class Ours, class... Peers>
void RunWithCpuRatios(benchmark::State& state, Ours ours, std::pair<std::string, Peers>... peers) {
  long long ourTime = 0;
  long long peerTimes[sizeof...(Peers)] = {};
  for (auto _ : state) {
    long long start = ThreadCpuNanoseconds();
    ours();
    ourTime += ThreadCpuNanoseconds() - start;
    std::size_t index = 0;
    ((start = ThreadCpuNanoseconds(), peers.second(), peerTimes[index++] += ThreadCpuNanoseconds() - start), ...);
  }
  std::size_t index = 0;
  ((state.counters[peers.first] = peerTimes[index] > 0 ? static_cast<double>(ourTime) / static_cast<double>(peerTimes[index]) : 0.0,
    ++index),
   ...);
}
