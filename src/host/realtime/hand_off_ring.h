#pragma once
// A lock-free ring that hands values from one thread to one other: the writer and the reader
// each own one index and publish it with release, so neither ever waits for the other and a
// real-time thread may take either side. Copies only; never allocates after construction.
// What the writer adds in one call is published at once: the reader sees all of it or none.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <vector>

namespace host {

template <class T>
class HandOffRing {
 public:
  // Holds up to `capacity` values (rounded up to a power of two).
  explicit HandOffRing(std::size_t capacity) : slots_(roundUp(capacity)), mask_(slots_.size() - 1) {}

  // What the reader may take now; for the writer an upper bound.
  std::size_t readable() const {
    return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
  }
  // What the writer may add now; for the reader a lower bound.
  std::size_t writable() const { return slots_.size() - readable(); }

  // Writer: adds as many of `values` as fit; returns how many.
  std::size_t write(const T* values, std::size_t count) {
    count = std::min(count, writable());
    writeAll({std::span<const T>(values, count)});
    return count;
  }

  // Writer: adds the pieces one after the other, all of them or (false) none when they do not
  // fit: room reserved, filled, then published with one store.
  bool writeAll(std::initializer_list<std::span<const T>> pieces) {
    std::size_t total = 0;
    for (const std::span<const T>& piece : pieces) total += piece.size();
    if (total > writable()) return false;
    std::size_t at = written_.load(std::memory_order_relaxed);
    for (const std::span<const T>& piece : pieces) {
      for (const T& value : piece) slots_[at++ & mask_] = value;
    }
    written_.store(at, std::memory_order_release);
    return true;
  }

  // Reader: copies up to `count` values without taking them; returns how many.
  std::size_t peek(T* out, std::size_t count) const { return peekAt(0, out, count); }
  // Reader: as peek(), from `skip` values past the oldest.
  std::size_t peekAt(std::size_t skip, T* out, std::size_t count) const {
    const std::size_t available = readable();
    if (skip >= available) return 0;
    count = std::min(count, available - skip);
    const std::size_t at = read_.load(std::memory_order_relaxed) + skip;
    for (std::size_t i = 0; i < count; ++i) out[i] = slots_[(at + i) & mask_];
    return count;
  }
  // Reader: takes `count` values (at most what is readable), as peek() showed them.
  void drop(std::size_t count) {
    count = std::min(count, readable());
    read_.store(read_.load(std::memory_order_relaxed) + count, std::memory_order_release);
  }
  // Reader: takes up to `count` values; returns how many.
  std::size_t read(T* out, std::size_t count) {
    count = peek(out, count);
    drop(count);
    return count;
  }

 private:
  static std::size_t roundUp(std::size_t n) {
    std::size_t size = 1;
    while (size < n) size *= 2;
    return size;
  }

  std::vector<T> slots_;
  const std::size_t mask_;
  // Each index on a cache line of its own, so that the two threads do not contend for one.
  alignas(64) std::atomic<std::size_t> written_{0};  // the writer's index, ever increasing
  alignas(64) std::atomic<std::size_t> read_{0};     // the reader's index, ever increasing
};

}  // namespace host
