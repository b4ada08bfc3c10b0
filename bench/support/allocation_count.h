#pragma once
// Heap allocations (operator new) made on the calling thread while counting is on; a
// program links bench/support/allocation_count.cpp to get the counting operator new.
namespace bench {

// Turns counting on or off for this thread; returns the count so far.
long long CountAllocations(bool on);

}  // namespace bench
