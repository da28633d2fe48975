// Sample and MIDI output on the emulated Sound Blaster: the exact port and DSP byte sequences,
// the accent rule, and what happens when the card does not answer.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/playback_state.h"
#include "config/start_settings.h"
#include "devices/device_access.h"
#include "playback/millisecond_timer.h"
#include "program_test_support.h"
#include "sound/card_voice_outputs.h"
#include "sound/midi_output.h"
#include "sound/play_voice.h"
#include "sound/premixed_voices.h"
#include "sound/sb_driver.h"
#include "sound/sound_mode.h"
#include "sound/voc_output.h"

namespace {

using program_test::MessageLog;
using program_test::TraceEntry;
using program_test::TracedMachine;
using program_test::WritesTo;

// The card's base port 0x220 plus 0x0C. Commands and data go out through this port, and the DSP's
// ready status is read back from it, so only a write here counts as a byte sent.
constexpr unsigned kDspWrite = 0x22C;

std::vector<unsigned> Values(const std::vector<TraceEntry>& entries) {
  std::vector<unsigned> values;
  for (const TraceEntry& e : entries) values.push_back(e.value);
  return values;
}

// The port writes of the DMA controller and the DSP, in order.
std::vector<std::pair<unsigned, unsigned>> DmaAndDspWrites(const std::vector<TraceEntry>& trace) {
  std::vector<std::pair<unsigned, unsigned>> writes;
  for (const TraceEntry& e : trace) {
    // Ports 0x00 to 0x0F are the first DMA controller and 0x81 to 0x87 its page registers. Writes
    // to the interrupt controller, the timer or the DSP reset port drop out, so the compared
    // sequence holds just the transfer itself.
    if (e.kind == "out" && (e.port <= 0x0F || (e.port >= 0x81 && e.port <= 0x87) || e.port == kDspWrite)) {
      writes.emplace_back(e.port, e.value);
    }
  }
  return writes;
}

// A card at 0x220 on DMA 1 (or as BLASTER says), settings to match.
class CardOutputTest : public testing::Test {
 protected:
  explicit CardOutputTest(const char* blaster = "A220 I5 D1 H5 T6") {
    ::setenv("BLASTER", blaster, 1);
    ::setenv("KLOPF_MIDI", "none", 1);
    // Built after the two variables are set, because the card it emulates follows BLASTER. The
    // settings below stay at port 0x220 and DMA 1 even when a derived fixture asks for no card.
    machine_ = std::make_unique<TracedMachine>();
    StartSettings.SbPort = 0x220;
    StartSettings.SbDma = 1;
    StartSettings.MidiProgram = 0x105;
    SoundMode = smVoc;
  }
  ~CardOutputTest() override {
    machine_.reset();
    ::unsetenv("BLASTER");
    ::unsetenv("KLOPF_MIDI");
  }
  std::vector<TraceEntry> Finish() { return machine_->finish(); }

  std::unique_ptr<TracedMachine> machine_;
};

// The channel is masked first and unmasked last, so it cannot run on half-written registers, and
// the DSP gets its command only after that. Both the controller and the DSP take the length minus
// one, low byte first: 0x0321 becomes 0x0320, sent as 0x20 and 0x03. The address is split into a
// page (bits 16 and up) and two offset bytes.
TEST_F(CardOutputTest, PlayVoiceDmaProgramsChannel1AndTheDsp) {
  VoiceRecord& voice = Voice(0x30);
  voice.Length = 0x0321;
  voice.TimeConstant = 165;
  PlayVoiceDma(voice);
  const std::uint32_t address = voice.SamplesAddress;
  const std::vector<std::pair<unsigned, unsigned>> expected = {
      {0x0A, 0x05}, {0x0C, 0x00}, {0x0B, 0x49},
      {0x83, address >> 16}, {0x0C, 0x00}, {0x02, address & 0xFF}, {0x02, (address >> 8) & 0xFF},
      {0x03, 0x20}, {0x03, 0x03}, {0x0A, 0x01},
      {kDspWrite, 0x40}, {kDspWrite, 165}, {kDspWrite, 0x14}, {kDspWrite, 0x20}, {kDspWrite, 0x03}};
  EXPECT_EQ(DmaAndDspWrites(Finish()), expected);
}

TEST_F(CardOutputTest, AVoiceWithoutSamplesPlaysNothing) {
  VoiceRecord& voice = Voice(0x28);
  // The count sent is the length minus one, so a length of 0 would wrap to 0xFFFF, a full 64 KB
  // transfer. The voice must therefore be dropped before the first port write.
  voice.Length = 0;
  PlayVoiceDma(voice);
  EXPECT_TRUE(DmaAndDspWrites(Finish()).empty());
}

TEST_F(CardOutputTest, VocStartAndStop) {
  MessageLog messages;
  VocStart();
  VocStop();
  const auto trace = Finish();
  EXPECT_EQ(Values(WritesTo(trace, 0x226)), (std::vector<unsigned>{1, 0}));
  // Speaker on, then speaker off and DMA halted. The reset pulse on 0x226 appears once for the
  // pair of calls, so stopping does not reset the card again.
  EXPECT_EQ(Values(WritesTo(trace, kDspWrite)), (std::vector<unsigned>{0xD1, 0xD3, 0xD0}));
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(CardOutputTest, MidiStartAndStopSendTheirControllersThroughTheDsp) {
  MessageLog messages;
  ASSERT_TRUE(MidiStart(0x220));
  MidiStop(0x220);
  // Each MIDI byte travels behind its own DSP command 0x38. Without those the stream reads B0 7A
  // 00 (local control off), C0 05 (program change), B0 7B 00 (all notes off) and B0 7A 7F (local
  // control on again). Of the setting 0x105 just the 05 is sent, as a MIDI data byte has no room
  // for more.
  const std::vector<unsigned> expected = {0x38, 0xB0, 0x38, 0x7A, 0x38, 0x00, 0x38, 0xC0, 0x38, 0x05,
                                          0x38, 0xB0, 0x38, 0x7B, 0x38, 0x00, 0x38, 0xB0, 0x38, 0x7A, 0x38, 0x7F};
  EXPECT_EQ(Values(WritesTo(Finish(), kDspWrite)), expected);
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(CardOutputTest, NoteOnCarriesTheAccentVelocityOfTheCurrentStep) {
  PlaybackSettings.AccentBeat = 2;
  PlaybackSettings.AccentCycle = 8;
  PlaybackState.CurrentStep = 9;  // step 10: accented
  MidiNoteOn(0x220, kMidiClickNote);
  // Step 11 leaves remainder 3 in a cycle of 8, not the accent beat 2, so velocity drops from 127
  // to 89. The note-off carries 0x40 whatever the accent.
  PlaybackState.CurrentStep = 10;
  MidiNoteOn(0x220, 35);
  MidiNoteOff(0x220, 35);
  // These settings are global, and beat 0 accents every step. The click test below expects
  // velocity 127 and would get 89 if beat 2 stayed set with the step at 10.
  PlaybackSettings.AccentBeat = 0;
  const std::vector<unsigned> expected = {0x38, 0x99, 0x38, 31, 0x38, 127, 0x38, 0x99, 0x38, 35, 0x38, 89,
                                          0x38, 0x89, 0x38, 35, 0x38, 0x40};
  EXPECT_EQ(Values(WritesTo(Finish(), kDspWrite)), expected);
}

TEST_F(CardOutputTest, TheClickIsTheHiHatVoiceOrMidiNote31) {
  InstallCardVoiceOutputs();
  VoiceRecord& hiHat = Voice(0x21);
  // Length 2 gives the voice something to play and shows up as the count 0x01, 0x00 at the end of
  // the trace. Both modes write to one trace: six MIDI pairs first, then the sample's five bytes,
  // with nothing added by the second ClickOff.
  hiHat.Length = 2;
  SoundMode = smMidi;
  ClickOn();
  ClickOff();
  SoundMode = smVoc;
  ClickOn();
  ClickOff();
  const std::vector<unsigned> expected = {0x38, 0x99, 0x38, 31, 0x38, 127, 0x38, 0x89, 0x38, 31, 0x38, 0x40,
                                          0x40, hiHat.TimeConstant, 0x14, 0x01, 0x00};
  EXPECT_EQ(Values(WritesTo(Finish(), kDspWrite)), expected);
}

TEST_F(CardOutputTest, SpeakerSamplesSoundTheirZeroCrossingsAndAQuietWindowKeepsTheTone) {
  VoiceRecord& voice = Voice(0x21);
  voice.TimeConstant = 165;  // 10989 Hz: 366 Hz a crossing in a window of 30
  voice.Length = 60;
  auto samples = voice.Samples();
  for (std::size_t i = 0; i < 30; ++i) samples[i] = (i % 2) ? 200 : 100;  // 29 crossings
  for (std::size_t i = 30; i < 60; ++i) samples[i] = 200;                 // none
  StartSettings.SpeakerVocDelay = 200;
  const pc::EmuTime before = devices::TheMachine().now();
  PlayVoiceSpeaker(voice);
  const double ms = static_cast<double>(devices::TheMachine().now() - before) / 1e6;
  // The first window's 29 crossings at 366 Hz each make 10614 Hz, hence a timer divisor of 112.
  // The second window has no crossing and must not reprogram the timer, so exactly one low and
  // high byte pair is expected.
  const std::uint16_t divisor = static_cast<std::uint16_t>(1193181 / (29 * 366));
  EXPECT_EQ(Values(WritesTo(Finish(), 0x42)), (std::vector<unsigned>{divisor & 0xFFu, divisor >> 8u}));
  EXPECT_NEAR(ms, 2 * 30 * 1000.0 / 10989, 0.1);  // the pause stands in for the samples' time
}

// A step is accented when it and the beat leave the same remainder in the cycle. The row with beat
// 4 and cycle 4 guards the case where that remainder is 0: steps 4, 8 and 12 count, though none of
// them leaves remainder 4.
TEST(AccentRule, VelocitiesByStep) {
  struct Case {
    std::int16_t beat, cycle;
    std::vector<int> accentedSteps;  // counted from 1, among 1..40
  } cases[] = {
      {0, 16, {}},  // every step accented: checked below
      {1, 4, {1, 5, 9, 13, 17, 21, 25, 29, 33, 37}},
      {4, 4, {4, 8, 12, 16, 20, 24, 28, 32, 36, 40}},
      {3, 16, {3, 19, 35}},
      {2, 8, {2, 10, 18, 26, 34}},
  };
  for (const Case& c : cases) {
    for (int step = 1; step <= 40; ++step) {
      const bool accented = c.beat == 0 || std::find(c.accentedSteps.begin(), c.accentedSteps.end(), step) != c.accentedSteps.end();
      EXPECT_EQ(AccentVelocity(static_cast<std::uint8_t>(step - 1), c.beat, c.cycle), accented ? 127 : 89)
          << "beat " << c.beat << " cycle " << c.cycle << " step " << step;
    }
  }
}

class NoCardTest : public CardOutputTest {
 protected:
  NoCardTest() : CardOutputTest("none") {}
};

TEST_F(NoCardTest, ResetFailsWithItsMessage) {
  MessageLog messages;
  EXPECT_FALSE(MidiStart(0x220));
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(messages.texts[0], kDspResetFailedText);
}

TEST_F(NoCardTest, AWriteThatTimesOutFallsBackToTheSpeakerOncePerByte) {
  MessageLog messages;
  const pc::EmuTime before = devices::TheMachine().now();
  DspWrite(0x220, 0xD1);
  // The mode is already smSpeaker here, yet the write still goes through its whole wait and shows
  // its own box: DspWrite does not look at the mode. Two waits of about 3 ms explain the limits of
  // 4 and 10 ms below.
  DspWrite(0x220, 0xD3);
  const double ms = static_cast<double>(devices::TheMachine().now() - before) / 1e6;
  EXPECT_EQ(SoundMode.load(), smSpeaker);
  EXPECT_EQ(messages.texts, (std::vector<std::string>{std::string(kDspWriteFailedText), std::string(kDspWriteFailedText)}));
  EXPECT_TRUE(WritesTo(Finish(), kDspWrite).empty());
  EXPECT_GT(ms, 4.0);  // about 3 ms of status reads a byte
  EXPECT_LT(ms, 10.0);
}

// A voice on the card that is not there: its first DSP write fails with one box, the rest of
// its bytes (and the MIDI voice's 80 ms) are dropped, and the next voice sounds on the speaker.
TEST_F(NoCardTest, AVoiceStopsAtItsFirstFailedWriteWithOneBoxAndTheNextSoundsOnTheSpeaker) {
  InstallCardVoiceOutputs();
  // A voice of length 0 sends nothing to the card, so without this the smVoc pass would have no
  // write that could fail.
  Voice(0x39).Length = 100;
  for (const std::int16_t mode : {smMidi, smVoc}) {
    SCOPED_TRACE(mode);
    MessageLog messages;
    // Set anew for each pass, since the failure in the pass before has left the mode at smSpeaker.
    SoundMode = mode;
    const pc::EmuTime before = devices::TheMachine().now();
    PlayVoice('B', 'S', 'X');
    const double ms = static_cast<double>(devices::TheMachine().now() - before) / 1e6;
    EXPECT_EQ(messages.texts, std::vector<std::string>{std::string(kDspWriteFailedText)});
    EXPECT_EQ(SoundMode.load(), smSpeaker);
    EXPECT_LT(ms, 10.0);  // one byte's status reads, no stroke of 80 ms
    PlayVoice('B', ' ', ' ');
    EXPECT_EQ(messages.texts.size(), 1u);
  }
  const std::vector<TraceEntry> trace = Finish();
  EXPECT_TRUE(WritesTo(trace, kDspWrite).empty());
  EXPECT_EQ(WritesTo(trace, 0x61).size(), 4u);  // the speaker's tone on and off, twice
}

TEST_F(NoCardTest, AWriteInsideAnInterruptHandlerIsReportedAfterwards) {
  MessageLog messages;
  // With interrupts off the failure may only be noted, not shown. The switch to the speaker still
  // happens at once; the box waits for the first report call, which also clears the note, so the
  // second call adds nothing.
  DisableInterrupts();  // as inside the timer interrupt
  DspWrite(0x220, 0xD1);
  EnableInterrupts();
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(SoundMode.load(), smSpeaker);
  ReportDeferredDspWriteFailure();
  ReportDeferredDspWriteFailure();
  EXPECT_EQ(messages.texts, std::vector<std::string>{std::string(kDspWriteFailedText)});
}

using CardOutputDeathTest = CardOutputTest;

TEST_F(CardOutputDeathTest, ADmaChannelAbove3EndsTheProgram) {
  // The threadsafe style runs the child as a fresh start of the test program instead of going on
  // from a bare fork, which is unreliable once other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(SetDmaAddress(4, 0x80000), testing::ExitedWithCode(1), "");
}

}  // namespace
