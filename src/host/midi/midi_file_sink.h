#pragma once
// A Standard MIDI File (format 0, one track) of the messages with their emulated times. One
// tick is 100 microseconds (10000 ticks per quarter note at 60 quarter notes per minute),
// counted from the start of the emulated PC. The file is whole after every message (the
// message goes in before the end of the track, then the track's length is set), so a program
// that is killed leaves a playable file; an ending signal brings it up to date through the
// output finishers. A write that fails is reported once and the sink drops the rest.
//
// An output that is no regular file (a pipe, standard output, a device) takes the whole file
// at the sink's end, since a track's length stands before its events.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/midi/midi_sink.h"
#include "host/process/file_descriptor.h"
#include "host/process/output_finishers.h"

namespace host {

// What the owner is told of a failed write, in one line without the program's name.
using MidiFileFailureReport = std::function<void(const std::string& why)>;
// The program's report: "klopf: WHY; MIDI output off" on stderr.
void reportMidiFileFailureOnStderr(const std::string& why);

class MidiFileSink : public MidiSink, public OutputFinisher {
 public:
  static constexpr int kTicksPerQuarter = 10000;
  static constexpr std::int64_t kNanosPerTick = 100'000;

  ~MidiFileSink() override;

  void send(const MidiMessage& message, std::int64_t time) override;
  void finishNow() noexcept override;

 private:
  friend std::unique_ptr<MidiFileSink> makeMidiFileSink(FileDescriptor fd, std::string name,
                                                        MidiFileFailureReport report, std::string& error);
  MidiFileSink(FileDescriptor fd, std::string name, MidiFileFailureReport report);
  bool begin(std::string& error);
  bool append(const std::vector<std::uint8_t>& event);
  void fail();

  std::string path_;
  MidiFileFailureReport report_;
  bool streamed_;
  std::vector<std::uint8_t> held_;  // a stream's events until its end
  // The sink's own descriptor, closed when it goes; an atomic, as the finisher reads it.
  std::atomic<int> fd_{-1};
  std::atomic<std::uint32_t> eventBytes_{0};  // the track's events so far, without its end
  std::int64_t lastTick_ = 0;
};

// Creates the file `path`. nullptr with the reason in `error` when it cannot be created or its
// head cannot be written.
std::unique_ptr<MidiFileSink> makeMidiFileSink(const std::string& path, std::string& error);
// Writes to the open `fd`, which it takes over; `name` names it in reports. nullptr as above.
std::unique_ptr<MidiFileSink> makeMidiFileSink(FileDescriptor fd, std::string name, MidiFileFailureReport report,
                                               std::string& error);

}  // namespace host
