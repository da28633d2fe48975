/*
 * Gathers MIDI messages in memory as the events of one track and writes them as a Standard MIDI
 * File when the sink is destroyed. The constructor checks the path and puts the tempo first. After
 * that send() appends each message behind its distance in ticks from the one before, which
 * lastTick_ carries from call to call. The destructor adds the header, the end of the track and
 * the track's length, which is known only then.
 */
#include "host/midi_file_sink.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace host {
namespace {

constexpr std::uint32_t kMicrosPerQuarter = 1'000'000;

// Seven bits to a byte, highest group first, the top bit set on all but the last: 200 becomes 81
// 48. Five groups hold any 32-bit value.
void putVariableLength(std::vector<std::uint8_t>& out, std::uint32_t value) {
  std::uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = value & 0x7F;
    value >>= 7;
  } while (value != 0);
  while (n > 1) out.push_back(groups[--n] | 0x80);
  out.push_back(groups[0]);
}

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

MidiFileSink::MidiFileSink(std::string path) : path_(std::move(path)) {
  // Creates or empties the file now, so that a bad path throws here and does not first show at the
  // end.
  std::FILE* probe = std::fopen(path_.c_str(), "wb");
  if (probe == nullptr) throw std::runtime_error("cannot create MIDI file " + path_);
  std::fclose(probe);
  // Tempo at tick 0 fixes the length of a tick.
  track_ = {0x00, 0xFF, 0x51, 0x03};
  // Written as 0F 42 40; one second over 10000 ticks gives the 100 microseconds of kNanosPerTick,
  // so the three constants must change together.
  putBigEndian(track_, kMicrosPerQuarter, 3);
}

void MidiFileSink::send(const MidiMessage& message, std::int64_t time) {
  const auto& b = message.bytes;
  const std::uint8_t status = message.status();
  if (b.empty() || status == 0xFF) return;  // a reset has no place in a file (0xFF is a meta event)
  // Ticks come from the absolute time, so rounding does not add up: 150 and 300 microseconds give
  // ticks 1 and 3. The maximum keeps the unsigned distance from wrapping below zero.
  const std::int64_t tick = std::max<std::int64_t>(time / kNanosPerTick, lastTick_);
  putVariableLength(track_, static_cast<std::uint32_t>(tick - lastTick_));
  lastTick_ = tick;
  if (status < 0xF0) {
    track_.insert(track_.end(), b.begin(), b.end());
  } else if (status == 0xF0) {  // system exclusive: F0, length, the rest
    // The length leaves out F0 but counts the closing F7: a message of 6 bytes is stored as F0 05
    // and the other five.
    track_.push_back(0xF0);
    putVariableLength(track_, static_cast<std::uint32_t>(b.size() - 1));
    track_.insert(track_.end(), b.begin() + 1, b.end());
  } else {  // other system messages travel as escapes
    track_.push_back(0xF7);
    putVariableLength(track_, static_cast<std::uint32_t>(b.size()));
    track_.insert(track_.end(), b.begin(), b.end());
  }
}

MidiFileSink::~MidiFileSink() {
  std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
  putBigEndian(file, kTicksPerQuarter, 2);
  std::vector<std::uint8_t> track = track_;
  track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  putBigEndian(file, static_cast<std::uint32_t>(track.size()), 4);
  file.insert(file.end(), track.begin(), track.end());
  std::FILE* out = std::fopen(path_.c_str(), "wb");
  const bool written = out != nullptr && std::fwrite(file.data(), 1, file.size(), out) == file.size();
  // Closed even after a short write, and checked because buffered bytes may fail only here.
  const bool closed = out != nullptr && std::fclose(out) == 0;
  if (!written || !closed) std::fprintf(stderr, "klopf: cannot write MIDI file %s\n", path_.c_str());
}

}  // namespace host
