#pragma once
// The 8253/8254 programmable interval timer, clocked at 1193182 Hz.
//
// Channel 0 drives interrupt line 0. Its reload value is written through port 0x40 in the
// access mode last set on port 0x43 (the BIOS leaves mode 3 with low byte then high byte); a
// reload of 0 counts as 65536, the BIOS rate of about 18.2 Hz. A new reload written without a
// control word takes effect when the running period ends, as on the chip; after a control word
// the channel waits for its count and then starts at once. Channel 2 feeds the PC speaker
// (mode 3 square wave, port 0x42). Counter latch reads are supported; channel 1 (memory
// refresh), read-back commands and BCD counting are left out.

#include <cstdint>
#include <optional>

#include "pc/port_device.h"
#include "pc/scheduler.h"

namespace pc {

class Pic;

constexpr std::int64_t kPitHz = 1193182;

// PIT input clock ticks that have passed at time t, and the time of a tick.
std::int64_t pitTicksAt(EmuTime t);
EmuTime timeOfPitTick(std::int64_t tick);

// Told of every change of channel 2, so the speaker can render up to it first.
class PitChannel2Listener {
 public:
  virtual ~PitChannel2Listener() = default;
  virtual void channel2Changing(EmuTime t) = 0;
  // `restarted`: the square wave starts over from its beginning (new mode or first count).
  virtual void channel2Changed(EmuTime t, bool restarted) = 0;
};

class Pit : public PortDevice {
 public:
  Pit(Scheduler& scheduler, Pic& pic);

  void setChannel2Listener(PitChannel2Listener* listener) { listener_ = listener; }

  // Channel 2 as the speaker sees it.
  std::uint32_t channel2Reload() const { return effective(channels_[2].reload); }
  bool channel2IsSquareWave() const { return channels_[2].counting && channels_[2].mode == 3; }
  bool channel2Output(EmuTime t) const;
  // Channel 0's period in PIT ticks (for tests and the trace).
  std::uint32_t channel0Reload() const { return effective(channels_[0].reload); }
  // When channel 0's interrupt falls `periods` after its next one, while it repeats at the rate
  // it has now; nothing in a one-shot mode or with a new count waiting.
  std::optional<EmuTime> channel0InterruptAfter(std::uint32_t periods) const;

  std::uint8_t readPort(std::uint16_t port, EmuTime t) override;
  void writePort(std::uint16_t port, std::uint8_t value, EmuTime t) override;

 private:
  struct Channel {
    std::uint8_t mode = 3;
    std::uint8_t access = 3;  // 1 low byte, 2 high byte, 3 low then high
    bool writeHigh = false;   // next byte of a low-then-high write is the high byte
    bool readHigh = false;
    std::uint8_t lowByte = 0;
    std::uint32_t reload = 0;
    bool counting = false;
    std::int64_t periodStart = 0;            // PIT tick at which the running period began
    std::optional<std::uint32_t> nextReload;  // written while counting: loaded at period end
    std::optional<std::uint16_t> latch;
  };
  static std::uint32_t effective(std::uint32_t reload) { return reload == 0 ? 0x10000 : reload; }

  void writeControl(std::uint8_t value, EmuTime t);
  void writeCount(int index, std::uint8_t value, EmuTime t);
  void countWritten(int index, std::uint32_t count, EmuTime t);
  std::uint16_t currentCount(int index, EmuTime t) const;
  void scheduleChannel0();
  void channel0Terminal(EmuTime t);

  Scheduler& scheduler_;
  Pic& pic_;
  PitChannel2Listener* listener_ = nullptr;
  Channel channels_[3];
  std::optional<Scheduler::EventId> channel0Event_;
};

}  // namespace pc
