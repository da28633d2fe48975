/*
 * Works out the timer's counters from emulated time instead of stepping them: a channel keeps the
 * tick at which its period began, and reads derive the count from it. Port writes go through
 * writeControl and writeCount to countWritten, which starts or reloads a channel. Channel 0 also
 * has a scheduler event for its terminal count; channel0Terminal raises the interrupt and books
 * the next. Channel 2 needs no event, as its listener is told before and after a change.
 */
#include "pc/pit.h"

#include "pc/pic.h"

namespace pc {

// Rounds down. The 128-bit product is needed because nanoseconds times 1193182 would overflow 64
// bits after about two hours.
std::int64_t pitTicksAt(EmuTime t) {
  return static_cast<std::int64_t>(static_cast<__int128>(t) * kPitHz / kNanosPerSecond);
}

// Rounds up, so that pitTicksAt of the result gives the same tick back: tick 1 falls at 838.1 ns
// and becomes 839, while 838 would still count as tick 0.
EmuTime timeOfPitTick(std::int64_t tick) {
  const __int128 scaled = static_cast<__int128>(tick) * kNanosPerSecond;
  return static_cast<EmuTime>((scaled + kPitHz - 1) / kPitHz);
}

Pit::Pit(Scheduler& scheduler, Pic& pic) : scheduler_(scheduler), pic_(pic) {
  // Power-on state as the BIOS leaves it: channel 0 in mode 3 at the full count (18.2 Hz).
  channels_[0].counting = true;
  channels_[0].periodStart = 0;
  scheduleChannel0();
}

// Works from periodStart in whole ticks, so the rounding to time does not add up over periods. The
// old event goes first, or two chains of interrupts would run.
void Pit::scheduleChannel0() {
  if (channel0Event_) scheduler_.cancel(*channel0Event_);
  const Channel& c = channels_[0];
  const std::int64_t end = c.periodStart + effective(c.reload);
  channel0Event_ = scheduler_.schedule(timeOfPitTick(end), [this](EmuTime t) { channel0Terminal(t); });
}

std::optional<EmuTime> Pit::channel0InterruptAfter(std::uint32_t periods) const {
  const Channel& c = channels_[0];
  if (!channel0Event_ || c.mode == 0 || c.mode == 1 || c.nextReload) return std::nullopt;
  return timeOfPitTick(c.periodStart + (static_cast<std::int64_t>(periods) + 1) * effective(c.reload));
}

void Pit::channel0Terminal(EmuTime t) {
  channel0Event_.reset();
  Channel& c = channels_[0];
  pic_.request(0, t);
  if (c.mode == 0 || c.mode == 1) {  // one-shot modes: no further interrupt
    c.counting = false;
    return;
  }
  // The finished period is added at its old length before the new count loads: from 0 with 65536
  // and 11932 waiting, the next period runs from 65536 to 77468.
  c.periodStart += effective(c.reload);
  if (c.nextReload) {
    c.reload = *c.nextReload;
    c.nextReload.reset();
  }
  scheduleChannel0();
}

std::uint16_t Pit::currentCount(int index, EmuTime t) const {
  const Channel& c = channels_[index];
  if (!c.counting) return static_cast<std::uint16_t>(c.reload);
  const std::uint32_t period = effective(c.reload);
  const auto elapsed = static_cast<std::uint32_t>((pitTicksAt(t) - c.periodStart) % period);
  std::uint32_t count = period - elapsed;
  if (c.mode == 3) count = (count * 2) % period;  // mode 3 counts down by two, twice a period
  return static_cast<std::uint16_t>(count);
}

bool Pit::channel2Output(EmuTime t) const {
  const Channel& c = channels_[2];
  if (!c.counting || c.mode != 3) return true;
  const std::uint32_t period = effective(c.reload);
  const auto elapsed = static_cast<std::uint32_t>((pitTicksAt(t) - c.periodStart) % period);
  return elapsed < (period + 1) / 2;
}

// Bits 7-6 pick the channel, 5-4 the access mode and 3-1 the counting mode: 0x36 is channel 0, low
// then high byte, mode 3.
void Pit::writeControl(std::uint8_t value, EmuTime t) {
  const int index = value >> 6;
  if (index == 3) return;  // read-back command: not used here
  Channel& c = channels_[index];
  const std::uint8_t access = (value >> 4) & 3;
  if (access == 0) {  // counter latch
    // A latch not yet read is kept; a second latch command does not replace it.
    if (!c.latch) c.latch = currentCount(index, t);
    c.readHigh = false;
    return;
  }
  if (index == 2 && listener_) listener_->channel2Changing(t);
  c.access = access;
  c.mode = (value >> 1) & 7;
  if (c.mode > 5) c.mode -= 4;  // modes 6 and 7 are 2 and 3
  c.writeHigh = false;
  c.readHigh = false;
  c.latch.reset();
  c.counting = false;  // waits for its count
  c.nextReload.reset();
  // Without the cancel the old period would still interrupt while the channel waits.
  if (index == 0 && channel0Event_) {
    scheduler_.cancel(*channel0Event_);
    channel0Event_.reset();
  }
  if (index == 2 && listener_) listener_->channel2Changed(t, true);
}

void Pit::writeCount(int index, std::uint8_t value, EmuTime t) {
  Channel& c = channels_[index];
  switch (c.access) {
    case 1:
      countWritten(index, value, t);
      return;
    case 2:
      countWritten(index, static_cast<std::uint32_t>(value) << 8, t);
      return;
    default:
      if (!c.writeHigh) {
        c.lowByte = value;
        c.writeHigh = true;
        return;
      }
      c.writeHigh = false;
      countWritten(index, c.lowByte | (static_cast<std::uint32_t>(value) << 8), t);
  }
}

void Pit::countWritten(int index, std::uint32_t count, EmuTime t) {
  Channel& c = channels_[index];
  if (index == 2 && listener_) listener_->channel2Changing(t);
  const bool restart = !c.counting;
  if (c.counting && (c.mode == 2 || c.mode == 3)) {
    c.nextReload = count;  // periodic modes load the new count at the end of the period
    if (index == 2) {      // the speaker hears the new pitch from now on
      c.reload = count;
      c.nextReload.reset();
    }
  } else {
    c.reload = count;
    c.counting = true;
    c.periodStart = pitTicksAt(t) + 1;
    if (index == 0) scheduleChannel0();
  }
  if (index == 2 && listener_) listener_->channel2Changed(t, restart);
}

std::uint8_t Pit::readPort(std::uint16_t port, EmuTime t) {
  const int index = port - 0x40;
  if (index < 0 || index > 2) return 0xFF;
  Channel& c = channels_[index];
  const std::uint16_t value = c.latch ? *c.latch : currentCount(index, t);
  const bool high = c.access == 2 || (c.access == 3 && c.readHigh);
  if (c.access == 3) c.readHigh = !c.readHigh;
  // In low-then-high access readHigh has just flipped, so the latch survives the low read and goes
  // with the high one; the other modes drop it after one read.
  if (c.latch && (c.access != 3 || !c.readHigh)) c.latch.reset();
  return high ? static_cast<std::uint8_t>(value >> 8) : static_cast<std::uint8_t>(value);
}

void Pit::writePort(std::uint16_t port, std::uint8_t value, EmuTime t) {
  if (port == 0x43) {
    writeControl(value, t);
  } else if (port >= 0x40 && port <= 0x42) {
    writeCount(port - 0x40, value, t);
  }
}

}  // namespace pc
