#pragma once
// Where the physics step keeps its large arrays. A crowd of a hundred thousand bodies fills
// arrays of several megabytes that the step writes and reads at places all over them (the
// bodies placed in cell order, the pairs sorted): on pages of 4 KB nearly every such access
// also misses the address translation cache. Arrays of 2 MB and more are therefore asked to
// sit on the system's large pages where it has them; smaller ones are allocated as usual, on
// cache lines of their own.
#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace rt {

template <class T>
struct LargePages {
  using value_type = T;
  static constexpr std::size_t kLarge = std::size_t{2} << 20;
  static constexpr std::align_val_t kLine{alignof(T) < 64 ? 64 : alignof(T)};

  LargePages() = default;
  template <class U>
  LargePages(const LargePages<U>&) {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kLarge) return static_cast<T*>(::operator new(bytes, kLine));
    void* block = std::aligned_alloc(kLarge, Rounded(bytes));
    if (block == nullptr) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(block, Rounded(bytes), MADV_HUGEPAGE);  // a wish: without large pages all the same
#endif
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t n) {
    if (n * sizeof(T) < kLarge)
      ::operator delete(block, kLine);
    else
      std::free(block);
  }
  friend bool operator==(const LargePages&, const LargePages&) {
    return true;
  }

 private:
  static std::size_t Rounded(std::size_t bytes) {
    return (bytes + kLarge - 1) / kLarge * kLarge;
  }
};

template <class T>
using LargeVector = std::vector<T, LargePages<T>>;

}  // namespace rt
