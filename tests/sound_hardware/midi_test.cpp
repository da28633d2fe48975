// MIDI out through the DSP: bytes parsed into messages, written to a MIDI file at their times,
// sounded by the synthesizer; a missing sound font falls back to silence with one line.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/midi/midi_byte_parser.h"
#include "host/midi/midi_file_sink.h"
#include "sound_hardware_support.h"
#include "support/temp_path.h"
#include "support/audio_analysis.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Messages stand in the order they are completed, not begun: a real-time byte inside a note-on or
// a system exclusive comes out ahead of the message it interrupts.
struct ParseCase {
  const char* name;
  Bytes input;
  std::vector<Bytes> messages;
};

class MidiByteParserTest : public ::testing::TestWithParam<ParseCase> {};

// Each case starts with a fresh parser, so no running status carries over. Comparing the whole
// list also fails on a surplus message, for instance one made from data bytes that should be
// dropped.
TEST_P(MidiByteParserTest, GivesTheCompleteMessages) {
  host::MidiByteParser parser;
  std::vector<Bytes> got;
  for (std::uint8_t b : GetParam().input) {
    if (auto m = parser.feed(b)) got.push_back(m->bytes);
  }
  EXPECT_EQ(got, GetParam().messages);
}

// Running status lets data bytes reuse the last channel status: after 90 3C 40 the bytes 3E 40
// give 90 3E 40. System common and system exclusive bytes end it, so data after them is dropped
// until a new status arrives.
INSTANTIATE_TEST_SUITE_P(
    Streams, MidiByteParserTest,
    ::testing::Values(
        ParseCase{"NoteOn", {0x99, 0x23, 0x7F}, {{0x99, 0x23, 0x7F}}},
        ParseCase{"RunningStatus", {0x90, 0x3C, 0x40, 0x3E, 0x40}, {{0x90, 0x3C, 0x40}, {0x90, 0x3E, 0x40}}},
        ParseCase{"OneDataByte", {0xC0, 0x05, 0x06}, {{0xC0, 0x05}, {0xC0, 0x06}}},
        ParseCase{"RealTimeInBetween", {0x90, 0x3C, 0xF8, 0x40}, {{0xF8}, {0x90, 0x3C, 0x40}}},
        ParseCase{"SystemExclusive", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}},
        ParseCase{"SystemCommonEndsRunningStatus", {0x90, 0x3C, 0x40, 0xF6, 0x3C, 0x40}, {{0x90, 0x3C, 0x40}, {0xF6}}},
        ParseCase{"DataWithoutStatusIsDropped", {0x23, 0x7F, 0xB0, 0x7B, 0x00}, {{0xB0, 0x7B, 0x00}}},
        ParseCase{"AStatusCutsAnUnfinishedMessage", {0x99, 0x23, 0x89, 0x23, 0x40}, {{0x89, 0x23, 0x40}}},
        ParseCase{"SystemExclusiveCutsAnUnfinishedMessage", {0x99, 0x24, 0xF0, 0x01, 0xF7, 0x40}, {{0xF0, 0x01, 0xF7}}},
        ParseCase{"AStatusCutsASystemExclusive", {0xF0, 0x01, 0x02, 0x99, 0x24, 0x40}, {{0x99, 0x24, 0x40}}},
        ParseCase{"StrayEndOfExclusiveIsDropped", {0xF7, 0x99, 0x24, 0x40}, {{0x99, 0x24, 0x40}}},
        ParseCase{"RealTimeInsideSystemExclusive", {0xF0, 0x01, 0xFE, 0x02, 0xF7}, {{0xFE}, {0xF0, 0x01, 0x02, 0xF7}}},
        ParseCase{"UndefinedStatusHasNoData", {0xF4, 0x24, 0x99, 0x24, 0x40}, {{0xF4}, {0x99, 0x24, 0x40}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The DSP's command 0x38 passes on a single MIDI byte, so it has to precede every byte of a
// message.
void MidiOut(std::uint8_t byte) {
  sound_test::DspWrite(0x38);
  sound_test::DspWrite(byte);
}

// Sends a note-on of the acoustic bass drum on channel 10; returns the time of its last byte.
pc::EmuTime DrumNoteOn() {
  MidiOut(0x99);
  MidiOut(0x23);
  sound_test::DspWrite(0x38);
  // Read between the command and its data byte, because the note-on is complete only with this
  // third byte.
  const pc::EmuTime t = pc::Machine::current()->now();
  sound_test::DspWrite(0x7F);
  return t;
}

// Seven bits a byte, highest first, a set top bit meaning that more follow: 0x83 0x60 gives 3 *
// 128 + 96 = 480. Leaves `at` on the byte after the number.
std::uint32_t ReadVariableLength(const Bytes& b, std::size_t& at) {
  std::uint32_t value = 0;
  while (at < b.size()) {
    const std::uint8_t byte = b[at++];
    value = (value << 7) | (byte & 0x7F);
    if (!(byte & 0x80)) break;
  }
  return value;
}

TEST(MidiOutputTest, TheFileSinkHoldsTheNoteOnAtItsTime) {
  const std::string path = testing_support::uniqueTempPath("klopf_sound_hw_note.mid");
  pc::EmuTime sent = 0;
  {
    // The inner scope destroys the machine before the file is read back.
    sound_test::WavMachine machine({{std::string("KLOPF_MIDI"), "file:" + path}});
    ASSERT_TRUE(sound_test::DspReset());
    DelayMs(250);
    DelayUs(37);
    sent = DrumNoteOn();
  }
  std::ifstream in(path, std::ios::binary);
  const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 14 bytes of header chunk and 8 of track chunk header; the first event's delta time follows at
  // 22.
  ASSERT_GE(file.size(), 22u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "MThd");
  EXPECT_EQ((file[12] << 8) | file[13], host::MidiFileSink::kTicksPerQuarter);
  ASSERT_EQ(std::string(file.begin() + 14, file.begin() + 18), "MTrk");
  std::size_t at = 22;
  std::uint64_t tick = 0;
  bool found = false;
  while (at < file.size() && !found) {
    // Delta times count from the event before, so those of skipped meta events must be added too.
    tick += ReadVariableLength(file, at);
    if (file[at] == 0xFF) {  // meta event: type, length, data
      at += 2;
      const std::uint32_t length = ReadVariableLength(file, at);
      at += length;
      continue;
    }
    // Any other event is taken as three bytes with its own status; the test sends nothing but one
    // such note-on.
    found = file[at] == 0x99 && file[at + 1] == 0x23 && file[at + 2] == 0x7F;
    at += 3;
  }
  ASSERT_TRUE(found);
  // Rounded down to a whole tick, counted from the machine's time 0.
  EXPECT_EQ(tick, static_cast<std::uint64_t>(sent / host::MidiFileSink::kNanosPerTick));
  std::filesystem::remove(path);
}

TEST(MidiOutputTest, TheSynthesizerSoundsTheDrumFromItsNoteOn) {
  sound_test::WavMachine machine({{std::string("KLOPF_MIDI"), std::string("synth")}});
  ASSERT_TRUE(sound_test::DspReset());
  DelayMs(100);
  // Taken before samples(), which switches the machine off.
  const std::size_t at = pc::samplePosition(DrumNoteOn());
  DelayMs(400);
  const auto s = machine.samples();
  EXPECT_EQ(testing_support::rms(s, 0, at), 0.0);
  std::size_t first = at;
  while (first < s.size() && s[first] == 0.0f) ++first;
  EXPECT_LT(first, at + 64) << "within FluidSynth's block of 64 frames";
  EXPECT_GT(testing_support::rms(s, at, at + 9600), 0.02);
  EXPECT_GT(testing_support::energyBelow(s, at, at + 4800, 48000, 500), 0.5) << "a bass drum";
}

TEST(MidiOutputTest, AMissingSoundFontSaysSoOnceAndStaysSilent) {
  sound_test::WavMachine machine({{std::string("KLOPF_MIDI"), std::string("synth")},
                                  {std::string("KLOPF_SOUNDFONT"), std::string("/nonexistent/none.sf2")}});
  ASSERT_TRUE(sound_test::DspReset());
  // Capturing starts after the reset, so the one line has to come while the two notes are sent,
  // and the second note must not repeat it.
  testing::internal::CaptureStderr();
  DrumNoteOn();
  DrumNoteOn();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("none.sf2"), std::string::npos) << err;
  DelayMs(100);
  const auto s = machine.samples();
  EXPECT_EQ(testing_support::rms(s, 0, s.size()), 0.0);
}

}  // namespace
