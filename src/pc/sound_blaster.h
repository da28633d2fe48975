#pragma once
// A Sound Blaster compatible card: DSP, its DAC fed by DMA, the mixer chip and the MIDI port.
//
// The DSP (base+6 reset, +0xA read data, +0xC command/data and write status, +0xE read status
// and 8-bit interrupt acknowledge, +0xF 16-bit acknowledge) answers a reset with 0xAA about
// 50 us after the reset bit falls, is busy (bit 7 of +0xC) for 3 us after each byte it takes,
// and tells its version with 0xE1. Each access to the card is one ISA bus cycle of about 1 us,
// so poll loops see time pass even while the emulated clock stands still. Output: direct DAC
// bytes (0x10), 8-bit single-cycle and auto-initialising DMA (0x14, 0x1C with 0x48) at the
// time constant's rate (0x40: 1000000 / (256 - tc)), and on DSP 4 the 0xB0/0xC0 families at
// the rate of 0x41/0x42, 8 or 16 bits, signed or not. The DAC takes one sample per period
// from its DMA channel, the first at the emulated time of the command's last byte; a channel
// that cannot deliver stalls it until the controller is changed. The samples are resampled to
// the mixer by libsamplerate (which looks a few samples ahead in memory); at the end of a block
// the card raises its interrupt line, and an interrupt not yet acknowledged keeps the line high
// so the next end gives no new edge. 0xD0/0xD4 (0xD5/0xD6) pause and continue, 0xDA/0xD9 end
// auto-initialisation, 0xD1/0xD3 switch the speaker (off after a reset below DSP 4), 0xF2/0xF3
// raise the interrupt, 0x38 sends a byte to the MIDI sink, 0xE0 inverts a byte. The mixer
// chip (DSP 3 and 4) keeps its registers, reports interrupt line, DMA channels and pending
// interrupts on DSP 4 (0x80-0x82). Left out: recording, stereo output (the stereo bit is kept
// but the output stays mono), the mixer's volumes, the MIDI UART modes, the serial MIDI line's
// 320 us per byte, and the high-speed commands.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "host/midi/midi_byte_parser.h"
#include "host/midi/midi_sink.h"
#include "host/audio/mixer.h"
#include "host/audio/resampler.h"
#include "pc/blaster_settings.h"
#include "pc/dma_controller.h"
#include "pc/machine.h"
#include "pc/port_device.h"

namespace pc {

class SoundBlaster : public PortDevice, public host::SoundSource, public Component, public DmaClient {
 public:
  using MidiSinkFactory = std::function<std::unique_ptr<host::MidiSink>()>;

  // The MIDI sink is made at the first MIDI byte, so a run without MIDI loads no synthesizer.
  SoundBlaster(Machine& machine, DmaController& dma, const BlasterSettings& settings,
               MidiSinkFactory makeMidiSink);
  ~SoundBlaster() override;

  std::uint8_t readPort(std::uint16_t port, EmuTime t) override;
  void writePort(std::uint16_t port, std::uint8_t value, EmuTime t) override;
  void generate(float* out, std::size_t frames) override;
  void dmaAccess(EmuTime t) override;
  void dmaChanged(EmuTime t) override;

 private:
  struct Transfer {
    bool active = false;
    bool sixteenBit = false;
    bool isSigned = false;
    bool autoInit = false;
    bool endAutoInit = false;
    int channel = 0;
    std::uint64_t blockSamples = 0;
    std::uint64_t endSample = 0;  // index after the current block's last sample
    std::uint64_t consumed = 0;   // samples taken from the DMA channel
    EmuTime origin = 0;           // when sample 0 was due
    double period = 0;            // nanoseconds per sample
    bool stalled = false;         // the channel could not deliver a due sample
    bool paused = false;
    Scheduler::EventId endEvent = 0;
  };
  // The stretch of resampled output that one run of samples makes.
  struct Segment {
    bool active = false;
    std::int64_t start = 0;  // output position of its first sample
    std::uint64_t next = 0;  // transfer sample index to feed the resampler next
    bool inputEnded = false;
  };

  EmuTime busCycle(EmuTime t);
  void resetDsp(EmuTime t);
  void takeResetAnswer();
  void dspByte(std::uint8_t value, EmuTime t);
  void runCommand(EmuTime t);
  void writeMixer(std::uint8_t value);
  std::uint8_t readMixer() const;
  void resetMixer();

  void startTransfer(bool sixteenBit, bool isSigned, bool autoInit, std::uint64_t samples, EmuTime t);
  void stopTransfer(EmuTime t);
  void catchUp(EmuTime t);
  void resume(EmuTime t);
  void scheduleEnd();
  void blockEnded(EmuTime t);
  void raiseInterrupt(bool sixteenBit, EmuTime t);
  void startSegment(std::uint64_t index);
  EmuTime dueTime(std::uint64_t index) const;
  std::uint64_t dueCount(EmuTime t) const;
  float sampleValue(const std::uint8_t* bytes) const;
  std::size_t fillInput();
  void sync(EmuTime t);

  void midiByte(std::uint8_t value, EmuTime t);

  Machine& machine_;
  DmaController& dma_;
  const BlasterSettings settings_;
  MidiSinkFactory makeMidiSink_;

  // DSP
  EmuTime busClock_ = 0;
  EmuTime busyUntil_ = 0;
  bool resetHigh_ = false;
  bool resetAnswerPending_ = false;
  EmuTime resetAnswerAt_ = 0;
  std::deque<std::uint8_t> readData_;
  std::uint8_t lastRead_ = 0xFF;
  std::uint8_t command_ = 0;
  bool inCommand_ = false;
  std::vector<std::uint8_t> params_;
  std::size_t paramsNeeded_ = 0;
  double rateHz_ = 8000;
  std::uint64_t blockSize_ = 0x800;
  bool speakerOn_ = false;
  float directLevel_ = 0;
  bool pending8_ = false, pending16_ = false;

  // Mixer chip
  std::uint8_t mixerIndex_ = 0;
  std::array<std::uint8_t, 256> mixerRegisters_{};

  // DAC output
  Transfer transfer_;
  Segment segment_;
  std::deque<float> consumedSamples_;  // taken from the channel but not yet fed, from index
  std::uint64_t consumedFirst_ = 0;    // consumedFirst_ on
  host::Resampler resampler_;
  std::vector<float> input_;
  std::size_t inputUsed_ = 0;
  std::vector<float> output_;
  std::int64_t renderedTo_ = 0;

  // MIDI port
  host::MidiByteParser midiParser_;
  std::unique_ptr<host::MidiSink> midiSink_;
};

}  // namespace pc
