#pragma once
// MIDI messages with their times, handed from one thread to one other through a lock-free
// ring of bytes: each record is its time, its length and its bytes. A record that does not fit
// is refused whole, so the reader never sees part of a message.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host/realtime/hand_off_ring.h"

namespace host {

class TimedBytesRing {
 public:
  static constexpr std::size_t kMaxMessage = 1024;  // longer System Exclusive messages are refused

  explicit TimedBytesRing(std::size_t capacityBytes) : ring_(capacityBytes) {}

  // Writer: false when the record does not fit (or is empty or too long).
  bool push(std::int64_t time, const std::uint8_t* bytes, std::size_t count) {
    if (count == 0 || count > kMaxMessage || ring_.writable() < sizeof(Header) + count) return false;
    const Header header{time, static_cast<std::uint32_t>(count)};
    std::uint8_t raw[sizeof(Header)];
    std::memcpy(raw, &header, sizeof header);
    ring_.write(raw, sizeof raw);
    ring_.write(bytes, count);
    return true;
  }

  // Reader: the time and length of the oldest record, without taking it.
  bool front(std::int64_t& time, std::size_t& count) const {
    Header header{};
    if (!peekHeader(header)) return false;
    time = header.time;
    count = header.count;
    return true;
  }

  // Reader: takes the oldest record; `out` holds kMaxMessage bytes. Returns its length, or
  // nothing (false) when the ring is empty.
  bool pop(std::int64_t& time, std::uint8_t* out, std::size_t& count) {
    Header header{};
    if (!peekHeader(header)) return false;
    ring_.drop(sizeof header);
    time = header.time;
    count = ring_.read(out, header.count);
    return true;
  }

 private:
  struct Header {
    std::int64_t time;
    std::uint32_t count;
  };
  bool peekHeader(Header& header) const {
    std::uint8_t raw[sizeof(Header)];
    if (ring_.peek(raw, sizeof raw) < sizeof raw) return false;
    std::memcpy(&header, raw, sizeof header);
    return true;
  }

  HandOffRing<std::uint8_t> ring_;
};

}  // namespace host
