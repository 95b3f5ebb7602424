// Benchmark helper: the allocations and bytes asked of operator new on this thread so far, counted
// by the benchmark program's own operator new (ConstraintRowsBench.cpp).
#pragma once

#include <cstddef>

std::size_t BenchAllocations();
std::size_t BenchAllocatedBytes();
