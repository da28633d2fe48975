#pragma once
// A Standard MIDI File (format 0, one track) of the messages with their emulated times,
// written when the sink closes. One tick is 100 microseconds (10000 ticks per quarter note
// at 60 quarter notes per minute), counted from the start of the emulated PC.

#include <cstdint>
#include <string>
#include <vector>

#include "host/midi_sink.h"

namespace host {

class MidiFileSink : public MidiSink {
 public:
  static constexpr int kTicksPerQuarter = 10000;
  static constexpr std::int64_t kNanosPerTick = 100'000;

  // Throws std::runtime_error when the file cannot be created.
  explicit MidiFileSink(std::string path);
  ~MidiFileSink() override;

  void send(const MidiMessage& message, std::int64_t time) override;

 private:
  std::string path_;
  std::vector<std::uint8_t> track_;
  std::int64_t lastTick_ = 0;
};

}  // namespace host
