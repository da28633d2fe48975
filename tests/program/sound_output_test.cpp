// FM rhythm and speaker output as port sequences, and the voice dispatch of the sound modes.

#include "config/start_settings.h"
#include "sound/fm_rhythm.h"
#include "sound/pc_speaker.h"
#include "sound/play_voice.h"
#include "sound/sound_mode.h"
#include "sound/voice_outputs.h"
#include "common/playback_state.h"
#include "program_test_support.h"

namespace {

using program_test::FmWrites;
using program_test::TracedMachine;
using program_test::TraceEntry;
using program_test::WritesTo;

// Runs the FM, speaker and voice code on a traced machine and compares the port writes with
// expected sequences. The machine has to exist before the sound call; finish() then hands over the
// trace, which FmWrites and WritesTo narrow down to register writes or to one port. The times in
// the trace give the length of a stroke. The FM and speaker tests share one table of voice cases.
// DbOn and the voice outputs are global, so the tests that change them put them back.
TEST(FmRhythmTest, SetupClearsEveryRegisterThenWritesTheInstrumentsInOrder) {
  TracedMachine machine;
  FmSetup();
  const auto writes = FmWrites(machine.finish());
  // Pairs of register and value in the order of writing. The order counts, and some registers,
  // such as 0xA7, come twice.
  const std::vector<std::pair<unsigned, unsigned>> instruments = {
      {0x01, 0x20}, {0x31, 0x00}, {0x51, 0x00}, {0x71, 0xD8}, {0x91, 0x46}, {0xF1, 0x02}, {0xA7, 0x00},
      {0xB7, 0x02}, {0x34, 0x00}, {0x54, 0x00}, {0x74, 0xF8}, {0x94, 0xD6}, {0xF4, 0x00}, {0xA7, 0x00},
      {0xB7, 0x02}, {0x30, 0x00}, {0x50, 0x00}, {0x70, 0xA6}, {0x90, 0x46}, {0xF0, 0x00}, {0x33, 0x02},
      {0x53, 0x00}, {0x73, 0xA8}, {0x93, 0x42}, {0xF3, 0x00}, {0xA6, 0xFF}, {0xB6, 0x04}};
  ASSERT_EQ(writes.size(), 256u + instruments.size());
  for (unsigned i = 0; i < 256; ++i) {
    EXPECT_EQ(writes[i].reg, i);
    EXPECT_EQ(writes[i].value, 0u);
  }
  for (std::size_t i = 0; i < instruments.size(); ++i) {
    EXPECT_EQ(writes[256 + i].reg, instruments[i].first) << i;
    EXPECT_EQ(writes[256 + i].value, instruments[i].second) << i;
  }
  // Each write waits 1 ms after the select and 1 ms after the data.
  EXPECT_NEAR(writes.back().ms - writes.front().ms, 2.0 * (writes.size() - 1), 1e-6);
}

TEST(PcSpeakerTest, TonesBelow19HertzLeaveTheSpeakerAlone) {
  TracedMachine machine;
  // The divisor has 16 bits: 1193181 / 18 is 66287 and does not fit, while 1193181 / 19 is 62799
  // and does. That makes 19 Hz the lowest tone.
  SpeakerTone(18);
  EXPECT_TRUE(machine.finish().empty());
}

TEST(PcSpeakerTest, AToneProgramsTheDivisorAndTheControlByteOnlyOnce) {
  TracedMachine machine;
  SpeakerTone(19);
  SpeakerTone(500);
  SpeakerOff();
  const auto trace = machine.finish();
  const auto control = WritesTo(trace, 0x43);
  // The second tone relies on the timer mode set by the first and writes only its divisor.
  ASSERT_EQ(control.size(), 1u);
  EXPECT_EQ(control[0].value, 0xB6u);
  const auto divisor = WritesTo(trace, 0x42);
  // Each tone sends its low byte first: 62799 goes out as 0x4F, 0xF5 and 2386, for 500 Hz, as
  // 0x52, 0x09.
  ASSERT_EQ(divisor.size(), 4u);
  EXPECT_EQ(divisor[0].value + 256 * divisor[1].value, 62799u);
  EXPECT_EQ(divisor[2].value + 256 * divisor[3].value, 1193181u / 500);
  const auto gate = WritesTo(trace, 0x61);
  // One write opens the speaker and one closes it; changing from one tone to the next leaves the
  // gate alone. Both low bits have to be set for a tone to be heard.
  ASSERT_EQ(gate.size(), 2u);
  EXPECT_EQ(gate[0].value & 3, 3u);
  EXPECT_EQ(gate[1].value & 3, 0u);
}

// One step's marks and DB switch with the FM code and the speaker tone they have to give.
struct VoiceCase {
  char bass, snare, hiHat;
  bool db;
  unsigned code;
  unsigned speakerHz;  // 0: silent
};

// DB adds the bass bit 0x10: the snare alone goes from 0x28 to 0x38, and its speaker tone from 500
// to 50 Hz. The speaker has one tone at a time, so the bass goes before the snare, and a hi-hat
// alone is silent.
const VoiceCase kVoiceCases[] = {
    {' ', ' ', ' ', false, 0x20, 0},   {' ', ' ', 'X', false, 0x21, 0},   {' ', 'S', ' ', false, 0x28, 500},
    {' ', 'S', 'X', false, 0x29, 500}, {'B', ' ', ' ', false, 0x30, 50},  {'B', ' ', 'X', false, 0x31, 50},
    {'B', 'S', ' ', false, 0x38, 50},  {'B', 'S', 'X', false, 0x39, 50},  {' ', 'S', ' ', true, 0x38, 50},
    {' ', ' ', ' ', true, 0x30, 50},
};

TEST(PlayVoiceTest, FmKeysTheCodeFor80MsThenReleases) {
  for (const VoiceCase& c : kVoiceCases) {
    TracedMachine machine;
    PlaybackSettings.DbOn = c.db;
    SoundMode = smFm;
    EXPECT_EQ(VoiceCode(c.bass, c.snare, c.hiHat), c.code);
    PlayVoice(c.bass, c.snare, c.hiHat);
    const auto writes = FmWrites(machine.finish());
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].reg, 0xBDu);
    EXPECT_EQ(writes[0].value, c.code);
    EXPECT_EQ(writes[1].reg, 0xBDu);
    EXPECT_EQ(writes[1].value, 0x20u);
    EXPECT_NEAR(writes[1].ms - writes[0].ms, 82.0, 1e-6);  // the write's own 2 ms and the stroke
  }
  // Other tests read the same global switch.
  PlaybackSettings.DbOn = false;
}

TEST(PlayVoiceTest, TheSpeakerSoundsTheBassOrTheSnareFor70Ms) {
  for (const VoiceCase& c : kVoiceCases) {
    TracedMachine machine;
    PlaybackSettings.DbOn = c.db;
    SoundMode = smSpeaker;
    PlayVoice(c.bass, c.snare, c.hiHat);
    const auto trace = machine.finish();
    const auto divisor = WritesTo(trace, 0x42);
    const auto gate = WritesTo(trace, 0x61);
    ASSERT_FALSE(gate.empty());
    EXPECT_EQ(gate.back().value & 3, 0u);  // off at the end
    if (c.speakerHz == 0) {
      EXPECT_TRUE(divisor.empty()) << std::hex << c.code;
      // A silent step still writes the gate once, to close it, but sets no divisor.
      EXPECT_EQ(gate.size(), 1u);
      continue;
    }
    ASSERT_EQ(divisor.size(), 2u);
    EXPECT_EQ(divisor[0].value + 256 * divisor[1].value, 1193181u / c.speakerHz) << std::hex << c.code;
    EXPECT_NEAR(gate.back().ms - gate.front().ms, 70.0, 1e-6);
  }
  PlaybackSettings.DbOn = false;
}

TEST(PlayVoiceTest, NoModeAndAbsentOutputsMakeNoSound) {
  for (const std::int16_t mode : {std::int16_t{0}, smVoc, smMidi, smSpeakerVoc}) {
    const VoiceOutput* present = FindVoiceOutput(mode);
    // Copied before the entry is replaced, so that it can be put back below. For a mode without an
    // output the copy is empty, and putting it back leaves the mode without one.
    const VoiceOutput installed = present ? *present : VoiceOutput{};
    SetVoiceOutput(mode, VoiceOutput{});
    if (mode != 0) {
      EXPECT_TRUE(SoundModeRefused(mode)) << mode;
    }
    TracedMachine machine;
    SoundMode = mode;
    PlayVoice('B', 'S', 'X');
    const auto trace = machine.finish();
    // Looks at the FM data port and the speaker gate, since a sound from either would need a write
    // there.
    EXPECT_TRUE(WritesTo(trace, 0x389).empty() && WritesTo(trace, 0x61).empty()) << mode;
    SetVoiceOutput(mode, installed);
  }
}

// An output that is present but does nothing, so that a refusal cannot come from a missing output.
void SilentVoice(std::uint8_t) {}

TEST(SoundModeTest, SampleAndMidiModesNeedTheCardSettingAndEveryModeItsOutput) {
  struct Case {
    std::int16_t mode;
    bool midiVocOk;
    bool refused;
  };
  // The card's sample mode and MIDI are refused without MidiVocOk even though their output is
  // there. The other three modes are accepted with the setting off.
  for (const Case c : {Case{smVoc, false, true}, Case{smVoc, true, false}, Case{smMidi, false, true}, Case{smMidi, true, false},
                       Case{smSpeakerVoc, false, false}, Case{smFm, false, false}, Case{smSpeaker, false, false}}) {
    const VoiceOutput* present = FindVoiceOutput(c.mode);
    const VoiceOutput installed = present ? *present : VoiceOutput{};
    SetVoiceOutput(c.mode, VoiceOutput{SilentVoice});
    StartSettings.MidiVocOk = c.midiVocOk;
    EXPECT_EQ(SoundModeRefused(c.mode), c.refused) << c.mode << c.midiVocOk;
    SetVoiceOutput(c.mode, installed);
  }
  StartSettings.MidiVocOk = false;
  EXPECT_EQ(SoundModeOfSettingsWord("speakervoc"), smSpeakerVoc);
  // A word that names no mode gives 0; the blank inside is enough for that.
  EXPECT_EQ(SoundModeOfSettingsWord("Speaker Voc"), 0);
  EXPECT_EQ(SoundModeStatusText(smSpeakerVoc), "Speaker-Voc");
}

}  // namespace
