#pragma once
// MIDI messages with their times, handed from one thread to one other through a lock-free
// ring of bytes: each record is its time, its length and its bytes, published in one step, so
// the reader never sees part of a record. A record that does not fit is refused whole. The
// reader bounds every length it reads back: the ring never hands out more than kMaxMessage
// bytes or more than it holds.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "host/realtime/hand_off_ring.h"

namespace host {

class TimedBytesRing {
 public:
  static constexpr std::size_t kMaxMessage = 1024;  // longer System Exclusive messages are refused

  explicit TimedBytesRing(std::size_t capacityBytes) : ring_(capacityBytes) {}

  // Writer: false when the record does not fit (or is empty or too long).
  bool push(std::int64_t time, const std::uint8_t* bytes, std::size_t count) {
    if (count == 0 || count > kMaxMessage) return false;
    const std::uint32_t length = static_cast<std::uint32_t>(count);
    std::uint8_t header[kHeaderBytes];
    std::memcpy(header, &time, sizeof time);
    std::memcpy(header + sizeof time, &length, sizeof length);
    return ring_.writeAll({std::span<const std::uint8_t>(header), std::span<const std::uint8_t>(bytes, count)});
  }

  // Reader: the time and length of the oldest record, without taking it.
  bool front(std::int64_t& time, std::size_t& count) {
    return peekHeader(time, count);
  }

  // Reader: takes the oldest record, its bytes into `out`. False, with nothing taken, when the
  // ring holds no record or `out` is shorter than it (kMaxMessage bytes hold any).
  bool pop(std::int64_t& time, std::span<std::uint8_t> out, std::size_t& count) {
    std::size_t length = 0;
    if (!peekHeader(time, length) || length > out.size()) return false;
    ring_.peekAt(kHeaderBytes, out.data(), length);
    ring_.drop(kHeaderBytes + length);
    count = length;
    return true;
  }

 private:
  static constexpr std::size_t kHeaderBytes = sizeof(std::int64_t) + sizeof(std::uint32_t);

  // A header whose length is out of bounds can only come of a broken ring: what it holds can
  // no longer be told apart, so the reader drops all of it rather than copy a wrong length.
  bool peekHeader(std::int64_t& time, std::size_t& count) {
    std::uint8_t header[kHeaderBytes];
    if (ring_.peek(header, kHeaderBytes) < kHeaderBytes) return false;
    std::uint32_t length = 0;
    std::memcpy(&time, header, sizeof time);
    std::memcpy(&length, header + sizeof time, sizeof length);
    if (length == 0 || length > kMaxMessage) {
      ring_.drop(ring_.readable());
      return false;
    }
    if (ring_.readable() < kHeaderBytes + length) return false;
    count = length;
    return true;
  }

  HandOffRing<std::uint8_t> ring_;
};

}  // namespace host
