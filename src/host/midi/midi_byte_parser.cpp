#include "host/midi/midi_byte_parser.h"

namespace host {
namespace {

constexpr std::uint8_t kSysExStart = 0xF0;
constexpr std::uint8_t kSysExEnd = 0xF7;
constexpr std::size_t kMaxSysEx = 65536;  // a runaway message is cut rather than grown

// Data bytes that follow a status byte.
std::size_t dataLength(std::uint8_t status) {
  switch (status & 0xF0) {
    case 0xC0: case 0xD0: return 1;
    case 0xF0: break;
    default: return 2;
  }
  switch (status) {
    case 0xF1: case 0xF3: return 1;
    case 0xF2: return 2;
    default: return 0;
  }
}

}  // namespace

std::optional<MidiMessage> MidiByteParser::feed(std::uint8_t byte) {
  if (byte >= 0xF8) return MidiMessage{{byte}};  // real time: in between anything

  if (byte & 0x80) {
    if (byte == kSysExEnd) {
      if (!inSysEx_) return std::nullopt;
      inSysEx_ = false;
      pending_.bytes.push_back(byte);
      return std::move(pending_);
    }
    inSysEx_ = byte == kSysExStart;
    pending_.bytes.assign(1, byte);
    expected_ = 0;  // what an unfinished message still waited for is gone with it
    if (byte < 0xF0) runningStatus_ = byte;
    else runningStatus_ = 0;  // system common messages cancel running status
    if (inSysEx_) return std::nullopt;
    expected_ = dataLength(byte);
    if (expected_ == 0) return std::move(pending_);
    return std::nullopt;
  }

  if (inSysEx_) {
    if (pending_.bytes.size() < kMaxSysEx) pending_.bytes.push_back(byte);
    return std::nullopt;
  }
  if (expected_ == 0) {  // data after a complete message: running status
    if (runningStatus_ == 0) return std::nullopt;
    pending_.bytes.assign(1, runningStatus_);
    expected_ = dataLength(runningStatus_);
  }
  pending_.bytes.push_back(byte);
  if (--expected_ == 0) {
    MidiMessage done = pending_;
    return done;
  }
  return std::nullopt;
}

}  // namespace host
