// Counts the heap allocations and frees made on a thread: operator new and delete, and the C
// functions (malloc, calloc, realloc, aligned_alloc, free) through which C plugins and JUCE
// allocate. Without a sanitizer the C functions are replaced here and forward to glibc's own; a
// sanitizer owns them, so there its allocation hooks do the counting.

#include "allocation_counter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HALVORY_SANITIZED_HEAP 1
// The sanitizer runtimes export this; GCC ships no header declaring it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace {

// Initial-exec: reading them from inside malloc must not allocate.
__attribute__((tls_model("initial-exec"))) thread_local bool counting = false;
__attribute__((tls_model("initial-exec"))) thread_local std::size_t allocation_count = 0;
__attribute__((tls_model("initial-exec"))) thread_local std::size_t free_count = 0;

void count_allocation() {
  if (counting) {
    ++allocation_count;
  }
}

void count_free(const volatile void* memory) {
  if (memory != nullptr && counting) {
    ++free_count;
  }
}

#ifdef HALVORY_SANITIZED_HEAP
struct InstallHooks {
  InstallHooks() {
    __sanitizer_install_malloc_and_free_hooks(
        [](const volatile void*, std::size_t) { count_allocation(); }, count_free);
  }
} install_hooks;
#endif

// Operator new goes through malloc, which counts.
void* allocate(std::size_t size, std::align_val_t alignment = std::align_val_t{0}) {
  const auto align = static_cast<std::size_t>(alignment);
  void* memory = align > alignof(std::max_align_t)
                     ? std::aligned_alloc(align, (size + align - 1) / align * align)
                     : std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) {
    throw std::bad_alloc();
  }
  return memory;
}

void release(void* memory) noexcept {
  std::free(memory);
}

}  // namespace

#ifndef HALVORY_SANITIZED_HEAP
extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* memory, std::size_t size) noexcept;
void* __libc_memalign(std::size_t alignment, std::size_t size) noexcept;
void __libc_free(void* memory) noexcept;

void* malloc(std::size_t size) noexcept {
  count_allocation();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  count_allocation();
  return __libc_calloc(count, size);
}
void* realloc(void* memory, std::size_t size) noexcept {
  // Growing or shrinking may move the block: both an allocation and a free.
  count_allocation();
  count_free(memory);
  return __libc_realloc(memory, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  count_allocation();
  return __libc_memalign(alignment, size);
}
void free(void* memory) noexcept {
  count_free(memory);
  __libc_free(memory);
}
}
#endif

namespace halvory::testing {

AllocationCounter::AllocationCounter() {
  allocation_count = 0;
  free_count = 0;
  counting = true;
}

AllocationCounter::~AllocationCounter() {
  counting = false;
}

std::size_t AllocationCounter::allocations() const {
  return allocation_count;
}
std::size_t AllocationCounter::frees() const {
  return free_count;
}

}  // namespace halvory::testing

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocate(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocate(size, alignment);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* memory) noexcept {
  release(memory);
}
void operator delete[](void* memory) noexcept {
  release(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  release(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  release(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
  release(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
  release(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
  release(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
  release(memory);
}
