/*
 * Reserves one large block of memory and hands it out piece by piece, moving a single offset
 * forward. Pieces are not returned one by one; the destructor unmaps the whole block, so users
 * must hold the shared pointer while they use a piece.
 */
#include "orvo/buffer/sample_arena.h"

#include <sys/mman.h>

#include <cstdint>

namespace orvo {

namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;

std::size_t round_up(std::size_t value, std::size_t unit) {
  return (value + unit - 1) / unit * unit;
}

}  // namespace

std::shared_ptr<SampleArena> SampleArena::create(std::size_t bytes) {
  // The upper bound also keeps the rounding and the extra page from overflowing.
  if (bytes == 0 || bytes > (std::size_t{1} << 46)) {
    return nullptr;
  }
  const std::size_t size = round_up(bytes, huge_page);
  // One huge page more than needed, so that the used part can start on a huge page's boundary.
  const std::size_t mapping_size = size + huge_page;
  void* mapping = mmap(nullptr, mapping_size, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapping == MAP_FAILED) {
    return nullptr;
  }
  auto* start = static_cast<std::byte*>(mapping);
  const auto address = reinterpret_cast<std::uintptr_t>(start);
  std::byte* base = start + (round_up(address, huge_page) - address);
  madvise(base, size, MADV_HUGEPAGE);  // advice only: without it the pages are small
  return std::shared_ptr<SampleArena>(new SampleArena(start, mapping_size, base, size));
}

SampleArena::SampleArena(std::byte* mapping, std::size_t mapping_size, std::byte* base,
                         std::size_t size)
    : mapping_(mapping), mapping_size_(mapping_size), base_(base), size_(size) {}

SampleArena::~SampleArena() {
  // Unmaps from the mapping's true start, which may lie before the aligned base.
  munmap(mapping_, mapping_size_);
}

void* SampleArena::take_bytes(std::size_t bytes) {
  // The base is aligned to 2 MiB, so a multiple of 64 here is aligned in memory too: after 100
  // bytes the next piece starts at 128. A failed request leaves the offset unchanged.
  const std::size_t at = round_up(used_, 64);
  if (bytes > size_ || at > size_ - bytes) {
    return nullptr;
  }
  used_ = at + bytes;
  return base_ + at;
}

}  // namespace orvo
