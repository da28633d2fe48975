#pragma once
// A Standard MIDI File (format 0, one track) of the messages with their emulated times. One
// tick is 100 microseconds (10000 ticks per quarter note at 60 quarter notes per minute),
// counted from the start of the emulated PC. The file is whole after every message (the
// message goes in before the end of the track, then the track's length is set), so a program
// that is killed leaves a playable file; an ending signal brings it up to date through the
// output finishers. A write that fails says so in one line and the sink drops the rest.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "host/midi_sink.h"
#include "host/output_finishers.h"

namespace host {

class MidiFileSink : public MidiSink, public OutputFinisher {
 public:
  static constexpr int kTicksPerQuarter = 10000;
  static constexpr std::int64_t kNanosPerTick = 100'000;

  // Throws std::runtime_error when the file cannot be created.
  explicit MidiFileSink(std::string path);
  ~MidiFileSink() override;

  void send(const MidiMessage& message, std::int64_t time) override;
  void finishNow() noexcept override;

 private:
  bool append(const std::vector<std::uint8_t>& event);
  void fail();

  std::string path_;
  std::atomic<int> fd_{-1};
  std::atomic<std::uint32_t> eventBytes_{0};  // the track's events so far, without its end
  std::int64_t lastTick_ = 0;
};

}  // namespace host
