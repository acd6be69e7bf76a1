#pragma once

#include <cstdint>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace orvo {

// Sets flush-to-zero and denormals-are-zero on the calling thread while it lives and restores the
// previous mode after. Filters and envelope followers decaying towards silence otherwise produce
// subnormal numbers, which cost a hundred times more per operation on most processors; hosted
// plugins expect the host to set the mode. Real-time safe.
class ScopedFlushDenormals {
 public:
#if defined(__SSE__) || defined(__x86_64__)
  // FTZ is bit 15 of MXCSR, DAZ bit 6.
  static constexpr std::uint32_t mode_bits = 0x8040;
  ScopedFlushDenormals() : previous_(_mm_getcsr()) {
    _mm_setcsr(previous_ | mode_bits);
  }
  ~ScopedFlushDenormals() {
    _mm_setcsr(previous_);
  }
  // Whether the calling thread flushes denormals now.
  static bool active() {
    return (_mm_getcsr() & mode_bits) == mode_bits;
  }
#elif defined(__aarch64__)
  // FZ is bit 24 of FPCR; it covers inputs and outputs.
  static constexpr std::uint64_t mode_bits = 1ull << 24;
  ScopedFlushDenormals() : previous_(read()) {
    write(previous_ | mode_bits);
  }
  ~ScopedFlushDenormals() {
    write(previous_);
  }
  static bool active() {
    return (read() & mode_bits) == mode_bits;
  }
#else
  static bool active() {
    return false;
  }
#endif
  ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
  ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

 private:
#if defined(__SSE__) || defined(__x86_64__)
  std::uint32_t previous_;
#elif defined(__aarch64__)
  static std::uint64_t read() {
    std::uint64_t value;
    asm volatile("mrs %0, fpcr" : "=r"(value));
    return value;
  }
  static void write(std::uint64_t value) {
    asm volatile("msr fpcr, %0" : : "r"(value));
  }
  std::uint64_t previous_;
#endif
};

}  // namespace orvo
