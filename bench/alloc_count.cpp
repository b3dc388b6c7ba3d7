/*
 * Sends the replaced global allocation functions through one malloc wrapper, which adds to a
 * shared total while an AllocationCount holds the counting flag up.
 */
#include "bench/alloc_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace ink {
namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

void* CountedAlloc(std::size_t n) noexcept {
  if (gCounting.load(std::memory_order_relaxed))
    gAllocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which the throwing forms would report as bad_alloc, so a zero-byte
  // request asks for 1.
  return std::malloc(n ? n : 1);
}

void* CountedAllocOrThrow(std::size_t n) {
  if (void* p = CountedAlloc(n)) return p;
  throw std::bad_alloc();
}

}  // namespace

AllocationCount::AllocationCount() {
  // Both variables are shared, so a nested instance would zero the outer total and, on ending,
  // stop its counting.
  gAllocations.store(0, std::memory_order_relaxed);
  gCounting.store(true, std::memory_order_release);
}

AllocationCount::~AllocationCount() {
  gCounting.store(false, std::memory_order_release);
}

long AllocationCount::value() const {
  return gAllocations.load(std::memory_order_relaxed);
}

bool CountingWorks() {
  AllocationCount count;
  auto* probe = new int(1);
  // Makes the pointer observable; otherwise the optimizer may elide the new/delete pair, leaving
  // the count at 0.
  asm volatile("" : : "r"(probe) : "memory");
  delete probe;
  return count.value() == 1;
}

}  // namespace ink

void* operator new(std::size_t n) {
  return ink::CountedAllocOrThrow(n);
}
void* operator new[](std::size_t n) {
  return ink::CountedAllocOrThrow(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return ink::CountedAlloc(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return ink::CountedAlloc(n);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
// free needs no size, so the sized forms ignore it.
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
