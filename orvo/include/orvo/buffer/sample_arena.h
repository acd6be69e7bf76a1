#pragma once

#include <cstddef>
#include <memory>
#include <span>

namespace orvo {

// One mapping that holds all the chunks of a decoded file, so that the kernel backs it with huge
// pages (one fault per 2 MiB instead of one per 4 KiB) and nothing is zero-filled by hand: fresh
// pages read as zero until decoding writes them. Chunks keep it alive through a shared reference
// and it is unmapped whole when the last of them is released, on the thread that collects them.
class SampleArena {
 public:
  // Reserves `bytes` rounded up to 2 MiB; null when the mapping fails.
  static std::shared_ptr<SampleArena> create(std::size_t bytes);
  ~SampleArena();
  SampleArena(const SampleArena&) = delete;
  SampleArena& operator=(const SampleArena&) = delete;

  // One thread at a time (the decoder). `count` zeroed elements, 64-byte aligned; empty when
  // the arena is full.
  template <typename T>
  std::span<T> take(std::size_t count) {
    void* memory = take_bytes(count * sizeof(T));
    return memory == nullptr ? std::span<T>() : std::span<T>(static_cast<T*>(memory), count);
  }

 private:
  SampleArena(std::byte* mapping, std::size_t mapping_size, std::byte* base, std::size_t size);
  void* take_bytes(std::size_t bytes);

  std::byte* mapping_;
  std::size_t mapping_size_;
  std::byte* base_;
  std::size_t size_;
  std::size_t used_ = 0;
};

}  // namespace orvo
