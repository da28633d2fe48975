/*
 * Turns three drum sample files into eight ready-to-play records, kept in one static table indexed
 * by the drum bits of the code. LoadVoices reads the files into separate buffers, copies them into
 * the single-drum slots, then mixes the combinations from those slots, so the copies must come
 * before the mixes. The sample bytes lie in card memory at an address fixed per slot; the records
 * hold just header, rate, length and that address.
 */
#include "sound/premixed_voices.h"

#include <algorithm>
#include <array>

#include "sound/card_memory.h"
#include "sound/play_voice.h"
#include "sound/voc_file.h"

namespace {

constexpr std::uint8_t kBass = kVoiceBass;
constexpr std::uint8_t kSnare = kVoiceSnare;
constexpr std::uint8_t kHiHat = kVoiceHiHat;
constexpr std::uint8_t kNothing = kVoiceRhythmOn;
constexpr std::uint16_t kEmptyVoiceLength = 50;

// Voices in memory by the drum bits of their code: hi-hat, snare, bass drum.
std::size_t VoiceIndex(std::uint8_t voiceCode) {
  // The always-set bit 0x20 plays no part: 0x20 gives 0, 0x29 gives 3 and 0x39 gives 7.
  return ((voiceCode & kBass) ? 4u : 0u) + ((voiceCode & kSnare) ? 2u : 0u) + ((voiceCode & kHiHat) ? 1u : 0u);
}

std::array<VoiceRecord, 8> MakeVoices() {
  std::array<VoiceRecord, 8> voices;
  // Slots lie back to back, kVoiceSamples (2501) bytes apart, so slot 2 starts 5002 bytes into the
  // area.
  for (std::size_t i = 0; i < voices.size(); ++i) voices[i].SamplesAddress = kVoiceArea + static_cast<std::uint32_t>(i) * kVoiceSamples;
  return voices;
}

}  // namespace

VoiceRecord& Voice(std::uint8_t voiceCode) {
  static std::array<VoiceRecord, 8> voices = MakeVoices();
  return voices[VoiceIndex(voiceCode)];
}

void MixVoices(VoiceRecord& target, const VoiceRecord& a, const VoiceRecord& b) {
  target.Header = a.Header;
  target.TimeConstant = a.TimeConstant;
  const std::uint16_t n = std::max(a.Length, b.Length);
  const auto out = target.Samples();
  const auto first = a.Samples();
  const auto second = b.Samples();
  // Runs past the shorter input's length, which relies on its tail holding 127.
  for (std::size_t i = 0; i < n; ++i) {
    // Two loud samples of 200 give 273, limited to 255; 200 with a filler of 127 stays 200.
    const int mixed = first[i] + second[i] - kVoiceUnused;
    out[i] = static_cast<std::uint8_t>(std::clamp(mixed, 1, 255));
  }
  // Overwrites what a longer earlier mix left here, so this voice can itself be an input.
  std::fill(out.begin() + n, out.end(), kVoiceUnused);
  target.Length = n;
}

std::string LoadVoices(std::string_view bassName, std::string_view snareName, std::string_view hiHatName) {
  // All three are read before any voice changes: a file that cannot be used leaves the voices
  // as they were.
  const std::array<std::uint8_t, 3> codes = {kNothing | kBass, kNothing | kSnare, kNothing | kHiHat};
  const std::array<std::string_view, 3> names = {bassName, snareName, hiHatName};
  std::array<VocSample, 3> samples;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = ReadVocSample(names[i]);
    if (!samples[i].Failure.empty()) return samples[i].Failure;
  }
  for (std::size_t i = 0; i < samples.size(); ++i) PutVocSample(Voice(codes[i]), samples[i]);

  VoiceRecord& bass = Voice(kNothing | kBass);
  // 0x39 is mixed from the finished 0x29.
  MixVoices(Voice(kNothing | kBass | kHiHat), bass, Voice(kNothing | kHiHat));
  MixVoices(Voice(kNothing | kSnare | kHiHat), Voice(kNothing | kSnare), Voice(kNothing | kHiHat));
  MixVoices(Voice(kNothing | kBass | kSnare), bass, Voice(kNothing | kSnare));
  MixVoices(Voice(kNothing | kBass | kSnare | kHiHat), bass, Voice(kNothing | kSnare | kHiHat));

  VoiceRecord& empty = Voice(kNothing);
  // The rate must be set too, since playback takes it from the record; at time constant 165 the 50
  // samples last about 4.5 ms.
  empty.Header = bass.Header;
  empty.TimeConstant = bass.TimeConstant;
  empty.Length = kEmptyVoiceLength;
  std::ranges::fill(empty.Samples(), kVoiceZeroLine);
  return {};
}
