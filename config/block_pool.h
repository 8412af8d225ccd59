#pragma once
// Free lists for the classes the model makes in large numbers. A pool keeps
// every freed block of its size for the next object of its class and gives
// memory back to the heap only when the pool itself goes at program exit.
//
// A pooled class routes its storage through its own pool:
//   static void* operator new(std::size_t size) { return Pool().Allocate(size); }
//   static void operator delete(void* p, std::size_t size) { Pool().Free(p, size); }

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VELMIRA_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define VELMIRA_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define VELMIRA_POOL_POISON(p, n) ((void)(p), (void)(n))
#define VELMIRA_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

template <std::size_t N>
class BlockPool {
  static_assert(N >= sizeof(void*), "a free block holds the link to the next one");

 public:
  constexpr BlockPool() = default;
  ~BlockPool() { FreeAll(); }

  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  // Recycles a free block for a request of exactly N bytes; anything else
  // comes from the heap. Throws std::bad_alloc like operator new.
  void* Allocate(std::size_t size) {
    if (size != N || !head_) return ::operator new(size);
    FreeBlock* block = head_;
    // Blocks on the list are poisoned so that a use after free still shows
    // under the address sanitizer.
    VELMIRA_POOL_UNPOISON(block, N);
    head_ = block->next;
    return block;
  }

  void Free(void* block, std::size_t size) {
    if (!block) return;
    if (size != N) {
      ::operator delete(block);
      return;
    }
    head_ = new (block) FreeBlock{head_};
    VELMIRA_POOL_POISON(block, N);
  }

 private:
  struct FreeBlock {
    FreeBlock* next;
  };

  // Returns every free block to the heap; the count is for inspection.
  std::size_t FreeAll() {
    std::size_t count = 0;
    while (head_) {
      FreeBlock* block = head_;
      VELMIRA_POOL_UNPOISON(block, N);
      head_ = block->next;
      ::operator delete(block);
      ++count;
    }
    return count;
  }

  FreeBlock* head_ = nullptr;
};
