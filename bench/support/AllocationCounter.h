#pragma once

// Heap allocations made through operator new (aligned or not) since the program started, for the
// benchmarks that hold the game to its no-allocation budget; Bullet's blocks count too, as the
// engine takes them from operator new. Linked into every benchmark.
namespace bench {
long allocationCount();
}
