/*
 * Programs the timer's divisor for a tone and opens or closes the speaker gate, with port 0x61
 * itself as the only record of whether a tone is running.
 */
#include "sound/pc_speaker.h"

#include "devices/device_access.h"

namespace {

constexpr std::uint16_t kTimerChannel2Port = 0x42;
constexpr std::uint16_t kTimerControlPort = 0x43;
constexpr std::uint16_t kSystemControlPort = 0x61;
constexpr std::uint8_t kSpeakerBits = 0x03;  // gate channel 2, connect it to the speaker
// Channel 2, low byte then high byte, mode 3 (square wave), binary count.
constexpr std::uint8_t kChannel2SquareWave = 0xB6;
constexpr std::uint32_t kTimerInputHz = 1193181;
// A divisor has 16 bits: 18 Hz would need 66287, while 19 Hz gives 62799.
constexpr std::uint16_t kLowestTone = 18;

}  // namespace

void SpeakerTone(std::uint16_t hertz) {
  if (hertz <= kLowestTone) return;
  const std::uint32_t divisor = kTimerInputHz / hertz;
  const std::uint8_t control = PortIn(kSystemControlPort);
  // A running tone only gets a new divisor; gate and mode are set when it starts from silence.
  if ((control & kSpeakerBits) == 0) {
    PortOut(kSystemControlPort, control | kSpeakerBits);
    PortOut(kTimerControlPort, kChannel2SquareWave);
  }
  PortOut(kTimerChannel2Port, static_cast<std::uint8_t>(divisor & 0xFF));
  PortOut(kTimerChannel2Port, static_cast<std::uint8_t>(divisor >> 8));
}

void SpeakerOff() {
  PortOut(kSystemControlPort, static_cast<std::uint8_t>(PortIn(kSystemControlPort) & ~kSpeakerBits));
}
