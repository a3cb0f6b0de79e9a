#include "HeapPeak.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> Held{0}, Peak{0}, Base{0}, Most{0};

// Each block carries its size in front of it.
constexpr std::size_t Front = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
  if (Most != 0 && Held + size > Base + Most) throw std::bad_alloc();
  void* block = std::malloc(size + Front);
  if (block == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  const std::size_t held = Held += size;
  for (std::size_t peak = Peak; held > peak && !Peak.compare_exchange_weak(peak, held);) {
  }
  return static_cast<char*>(block) + Front;
}

void Release(void* pointer) {
  if (pointer == nullptr) return;
  void* block = static_cast<char*>(pointer) - Front;
  Held -= *static_cast<std::size_t*>(block);
  std::free(block);
}

}  // namespace

// Every form of new, so that every delete finds the size in front of its block (std::stable_sort,
// for one, takes its buffer with the nothrow form).
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return operator new(size, nothrow); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Release(pointer); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Release(pointer); }

namespace HeapPeak {

void Reset() {
  Base = Held.load();
  Peak = Held.load();
}

std::size_t Growth() { return Peak - Base; }

void Limit(std::size_t growth) { Most = growth; }

}  // namespace HeapPeak
