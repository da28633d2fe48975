#include "sound/voc_output.h"

#include <algorithm>

#include "common/start_settings_record.h"
#include "devices/device_access.h"
#include "sound/pc_speaker.h"
#include "sound/sb_driver.h"

namespace {

constexpr std::uint8_t kDspSpeakerOn = 0xD1;
constexpr std::uint8_t kDspSpeakerOff = 0xD3;
constexpr std::uint8_t kDspHaltDma = 0xD0;
constexpr std::uint8_t kDspSetTimeConstant = 0x40;
constexpr std::uint8_t kDspSingleCycle8Bit = 0x14;

constexpr std::uint16_t kDmaMaskPort = 0x0A;
constexpr std::uint16_t kDmaModePort = 0x0B;
constexpr std::uint16_t kDmaClearFlipFlopPort = 0x0C;
constexpr std::uint8_t kDmaMaskOn = 0x04;
// Single transfer, address increment, no auto-initialisation, memory to the card.
constexpr std::uint8_t kDmaModeSingleRead = 0x48;

constexpr std::uint8_t kHighestSampleChannel = 3;

constexpr unsigned kSpeakerWindow = 30;  // samples per tone
// One pass of the pause loop after each window: 200 passes, the default, are the 2.7 ms that
// 30 samples take at 11 kHz.
constexpr unsigned kSpeakerVocPassNanos = 13650;

// The configured channel's own mask, mode and count registers; for channel 1, the channel of
// sample output, these are 0x05/0x01, 0x49 and 0x03.
std::uint8_t ChannelBits() { return static_cast<std::uint8_t>(StartSettings.SbDma & 3); }
std::uint16_t CountPort() { return static_cast<std::uint16_t>(ChannelBits() * 2 + 1); }

}  // namespace

bool VocChannelUsable() { return StartSettings.SbDma <= kHighestSampleChannel; }

void VocStart() {
  DspReset(StartSettings.SbPort);
  (void)DspWrite(StartSettings.SbPort, kDspSpeakerOn);
}

void VocStop() {
  (void)(DspWrite(StartSettings.SbPort, kDspSpeakerOff) && DspWrite(StartSettings.SbPort, kDspHaltDma));
}

void PlayVoiceDma(const VoiceRecord& voice) {
  if (voice.Length == 0) return;  // a count of length - 1 would be 65535
  const std::uint16_t count = static_cast<std::uint16_t>(voice.Length - 1);
  const std::uint8_t countLow = static_cast<std::uint8_t>(count & 0xFF);
  const std::uint8_t countHigh = static_cast<std::uint8_t>(count >> 8);
  PortOut(kDmaMaskPort, kDmaMaskOn | ChannelBits());
  PortOut(kDmaClearFlipFlopPort, 0);
  PortOut(kDmaModePort, kDmaModeSingleRead | ChannelBits());
  SetDmaAddress(StartSettings.SbDma, voice.SamplesAddress);
  PortOut(CountPort(), countLow);
  PortOut(CountPort(), countHigh);
  PortOut(kDmaMaskPort, ChannelBits());

  // A failed write has said so and left the mode: the rest of the voice is dropped.
  const std::uint16_t port = StartSettings.SbPort;
  (void)(DspWrite(port, kDspSetTimeConstant) && DspWrite(port, voice.TimeConstant) &&
         DspWrite(port, kDspSingleCycle8Bit) && DspWrite(port, countLow) && DspWrite(port, countHigh));
}

void PlayVoiceSpeaker(const VoiceRecord& voice) {
  const double rate = 1000000.0 / (256 - voice.TimeConstant);
  const std::uint16_t step = static_cast<std::uint16_t>(static_cast<std::uint16_t>(rate) / kSpeakerWindow);
  const auto samples = voice.Samples();
  const std::uint16_t length = std::min(voice.Length, kVoiceSamples);
  std::size_t i = 0;
  bool low = samples[0] <= kVoiceZeroLine;
  while (i < length) {
    std::uint16_t crossings = 0;
    for (unsigned n = 0; n < kSpeakerWindow && i < length; ++n, ++i) {
      if (low && samples[i] > kVoiceZeroLine) {
        low = false;
        ++crossings;
      } else if (!low && samples[i] <= kVoiceZeroLine) {
        low = true;
        ++crossings;
      }
    }
    SpeakerTone(static_cast<std::uint16_t>(crossings * step));
    if (StartSettings.SpeakerVocDelay > 0) {
      DelayUs(static_cast<unsigned>(StartSettings.SpeakerVocDelay) * kSpeakerVocPassNanos / 1000);
    }
  }
  SpeakerOff();
}
