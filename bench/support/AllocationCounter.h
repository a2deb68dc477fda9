#pragma once

// Heap allocations made through operator new since the program started, for the benchmarks that
// hold the game to its no-allocation budget. Linked into every benchmark.
namespace bench {
long allocationCount();
}
