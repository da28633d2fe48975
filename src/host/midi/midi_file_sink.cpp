#include "host/midi/midi_file_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/process/file_writes.h"

namespace host {
namespace {

constexpr std::uint32_t kMicrosPerQuarter = 1'000'000;
constexpr off_t kTrackLengthAt = 18;  // after "MThd", its 10 bytes and "MTrk"
constexpr off_t kTrackAt = 22;
constexpr std::array<std::uint8_t, 4> kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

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


// The track's end and length after `eventBytes` of events. Async-signal-safe.
bool sealTrack(int fd, std::uint32_t eventBytes) {
  const std::uint32_t length = eventBytes + kEndOfTrack.size();
  const std::uint8_t lengthBytes[4] = {static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
                                       static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
  return WriteAllAt(fd, kEndOfTrack.data(), kEndOfTrack.size(), kTrackAt + eventBytes) &&
         WriteAllAt(fd, lengthBytes, sizeof lengthBytes, kTrackLengthAt) &&
         ::ftruncate(fd, kTrackAt + eventBytes + static_cast<off_t>(kEndOfTrack.size())) == 0;
}


// The file's head up to its track's events, the track `eventBytes` long before its end.
std::vector<std::uint8_t> fileHead(std::uint32_t eventBytes) {
  std::vector<std::uint8_t> head = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
  putBigEndian(head, MidiFileSink::kTicksPerQuarter, 2);
  head.insert(head.end(), {'M', 'T', 'r', 'k'});
  putBigEndian(head, eventBytes + static_cast<std::uint32_t>(kEndOfTrack.size()), 4);
  return head;
}

}  // namespace

void reportMidiFileFailureOnStderr(const std::string& why) { std::fprintf(stderr, "klopf: %s; MIDI output off\n", why.c_str()); }

MidiFileSink::MidiFileSink(FileDescriptor fd, std::string name, MidiFileFailureReport report)
    : path_(std::move(name)), report_(std::move(report)), streamed_(!IsRegularFile(fd.get())), fd_(fd.release()) {}

bool MidiFileSink::begin(std::string& error) {
  // Tempo at tick 0 fixes the length of a tick.
  std::vector<std::uint8_t> tempo = {0x00, 0xFF, 0x51, 0x03};
  putBigEndian(tempo, kMicrosPerQuarter, 3);
  const std::vector<std::uint8_t> head = fileHead(0);
  if ((!streamed_ && !WriteAllAt(fd_.load(), head.data(), head.size(), 0)) || !append(tempo)) {
    error = "cannot write MIDI file " + path_ + ": " + std::strerror(errno);
    ::close(fd_.exchange(-1));
    return false;
  }
  if (!streamed_) RegisterOutputFinisher(*this);
  return true;
}

MidiFileSink::~MidiFileSink() {
  UnregisterOutputFinisher(*this);
  const int fd = fd_.exchange(-1);
  if (fd < 0) return;
  bool written = true;
  if (streamed_) {
    // A stream takes the whole file at its end: the track's length comes before its events.
    std::vector<std::uint8_t> file = fileHead(eventBytes_.load());
    file.insert(file.end(), held_.begin(), held_.end());
    file.insert(file.end(), kEndOfTrack.begin(), kEndOfTrack.end());
    written = WriteAll(fd, file.data(), file.size());
  }
  if (::close(fd) != 0) written = false;
  if (!written && report_) report_("cannot write MIDI file " + path_ + ": " + std::strerror(errno));
}

// The event goes where the track's end stood, the end behind it, then the length: the file
// is whole again after every message.
bool MidiFileSink::append(const std::vector<std::uint8_t>& event) {
  const int fd = fd_.load();
  const std::uint32_t before = eventBytes_.load();
  if (streamed_) {
    held_.insert(held_.end(), event.begin(), event.end());
    eventBytes_ = before + static_cast<std::uint32_t>(event.size());
    return true;
  }
  if (!WriteAllAt(fd, event.data(), event.size(), kTrackAt + before)) return false;
  const auto after = before + static_cast<std::uint32_t>(event.size());
  if (!sealTrack(fd, after)) return false;
  eventBytes_ = after;
  return true;
}

std::unique_ptr<MidiFileSink> makeMidiFileSink(FileDescriptor fd, std::string name, MidiFileFailureReport report,
                                               std::string& error) {
  std::unique_ptr<MidiFileSink> sink(new MidiFileSink(std::move(fd), std::move(name), std::move(report)));
  if (!sink->begin(error)) return nullptr;
  return sink;
}

std::unique_ptr<MidiFileSink> makeMidiFileSink(const std::string& path, std::string& error) {
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.valid()) {
    error = "cannot create MIDI file " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  return makeMidiFileSink(std::move(fd), path, reportMidiFileFailureOnStderr, error);
}

void MidiFileSink::fail() {
  if (report_) report_("cannot write MIDI file " + path_ + ": " + std::strerror(errno));
  finishNow();
  ::close(fd_.exchange(-1));
}

void MidiFileSink::send(const MidiMessage& message, std::int64_t time) {
  const auto& b = message.bytes;
  const std::uint8_t status = message.status();
  if (fd_.load() < 0 || b.empty() || status == 0xFF) return;  // a reset has no place in a file (0xFF is a meta event)
  const std::int64_t tick = std::max<std::int64_t>(time / kNanosPerTick, lastTick_);
  std::vector<std::uint8_t> event;
  putVariableLength(event, static_cast<std::uint32_t>(tick - lastTick_));
  if (status < 0xF0) {
    event.insert(event.end(), b.begin(), b.end());
  } else if (status == 0xF0) {  // system exclusive: F0, length, the rest
    event.push_back(0xF0);
    putVariableLength(event, static_cast<std::uint32_t>(b.size() - 1));
    event.insert(event.end(), b.begin() + 1, b.end());
  } else {  // other system messages travel as escapes
    event.push_back(0xF7);
    putVariableLength(event, static_cast<std::uint32_t>(b.size()));
    event.insert(event.end(), b.begin(), b.end());
  }
  if (!append(event)) {
    fail();
    return;
  }
  lastTick_ = tick;
}

// An event cut short by the signal is dropped: the track ends after the last whole one.
void MidiFileSink::finishNow() noexcept {
  const int fd = fd_.load();
  if (fd >= 0 && !streamed_) sealTrack(fd, eventBytes_.load());
}

}  // namespace host
