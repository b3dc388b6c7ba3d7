#pragma once
// Counting allocations in the benchmarks: alloc_count.cpp replaces the global operator new and
// delete (the plain, array and nothrow forms, all over malloc and free so that every pair matches,
// sanitizers included). The replacement is part of the benchmark binary only (bench/ builds
// nothing else), so the engine, the game and the tests keep the standard ones. It counts only
// while an AllocationCount lives; otherwise an allocation pays one relaxed atomic load.
// Over-aligned allocations (the align_val_t forms) keep the library's own functions and are not
// counted.

namespace ink {

// Counts the allocations made, on any thread, while it lives. One at a time.
class AllocationCount {
 public:
  AllocationCount();
  ~AllocationCount();
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;

  long value() const;
};

// Whether the replaced operator new is the one in use, so that a count of 0 means none.
bool CountingWorks();

}  // namespace ink
