/*
 * Writes to the DSP only after polling its status, and gives up after a fixed number of reads. A
 * failed reset is reported to the user and returned; a failed write also switches SoundMode to the
 * speaker. The box for it appears at once in the main flow, but inside an interrupt handler only a
 * flag is set, which ReportDeferredDspWriteFailure later shows and clears.
 */
#include "sound/sb_driver.h"

#include <array>
#include <atomic>
#include <string>

#include "common/user_messages.h"
#include "devices/device_access.h"
#include "dos/dos_console.h"
#include "sound/fatal_error.h"
#include "sound/hardware_waits.h"
#include "sound/sound_mode.h"

namespace {

// A reset answer takes the card some microseconds; 100 reads give it about a millisecond.
constexpr std::uint32_t kResetAnswerReads = 100;
constexpr unsigned kResetReadMicros = 10;
// 3001 reads of the write status, about 3 ms.
constexpr std::uint32_t kWriteStatusReads = 3001;
constexpr unsigned kWriteReadMicros = 1;
constexpr std::uint8_t kBusy = 0x80;

constexpr std::uint16_t kDmaClearFlipFlopPort = 0x0C;
constexpr std::array<std::uint16_t, 4> kDmaPagePorts = {0x87, 0x83, 0x81, 0x82};

// Set inside a handler by a failed DSP write; the main flow shows the box.
std::atomic<bool> deferredWriteFailure{false};

// Judged by the interrupt flag alone, so main-flow code that has switched interrupts off counts as
// a handler too.
bool InsideInterruptHandler() { return !devices::TheMachine().interruptsEnabled(); }

}  // namespace

bool DspReset(std::uint16_t basePort) {
  PortOut(basePort + kDspResetPort, 1);
  DelayMs(1);
  PortOut(basePort + kDspResetPort, 0);
  const bool answered = PollPortReads(kResetAnswerReads, kResetReadMicros,
                                      [&] { return PortIn(basePort + kDspReadDataPort) == kDspResetAnswer; });
  if (!answered) ReportError(MessageKind::Error, kDspResetFailedText);
  return answered;
}

bool DspWrite(std::uint16_t basePort, std::uint8_t value) {
  const bool ready = PollPortReads(kWriteStatusReads, kWriteReadMicros,
                                   [&] { return (PortIn(basePort + kDspWritePort) & kBusy) == 0; });
  if (ready) {
    PortOut(basePort + kDspWritePort, value);
    return true;
  }
  SoundMode.store(smSpeaker);
  if (InsideInterruptHandler()) {
    deferredWriteFailure.store(true);
  } else {
    ReportError(MessageKind::Error, kDspWriteFailedText);
  }
  return false;
}

void ReportDeferredDspWriteFailure() {
  // The exchange reads and clears in one step, so a failure noted by a handler in between is not
  // lost.
  if (deferredWriteFailure.exchange(false)) ReportError(MessageKind::Error, kDspWriteFailedText);
}

void SetDmaAddress(std::uint8_t channel, std::uint32_t physicalAddress) {
  if (channel > 3) {
    dos::WriteLine();
    dos::WriteLine("Fehler: Kanalnummer " + std::to_string(channel) + " ist nicht erlaubt!");
    FatalExit();
  }
  // 0x12345 splits into page 0x01 and address 0x2345, sent as 0x45, then 0x23. The page does not
  // advance with the address, so a buffer must lie within one 64 KB page.
  const std::uint16_t address = static_cast<std::uint16_t>(physicalAddress & 0xFFFF);
  PortOut(kDmaPagePorts[channel], static_cast<std::uint8_t>((physicalAddress >> 16) & 0xFF));
  PortOut(kDmaClearFlipFlopPort, 0);
  const std::uint16_t addressPort = static_cast<std::uint16_t>(channel * 2);
  PortOut(addressPort, static_cast<std::uint8_t>(address & 0xFF));
  PortOut(addressPort, static_cast<std::uint8_t>(address >> 8));
}
