// Drum pads on the whole program in virtual time, FM: hits come into the keyboard as the MIDI
// input hands them on (F9 for the bass drum, F10 for the snare, at the emulated moment of their
// arrival) while nothing plays, each F9 or F10 sounding an 80 ms stroke. Hits faster than the
// strokes must neither sound late nor hold up the keys typed at the terminal.

#include <algorithm>

#include "pc/keyboard.h"
#include "text/cp437.h"
#include "whole_program_support.h"

namespace {

using namespace program_test;

constexpr double kRollFromMs = kDesktopUpMs + 1000;
constexpr double kRollMs = 10000;
constexpr double kRollEndMs = kRollFromMs + kRollMs;
// How late a stroke may sound after the hit it answers.
constexpr double kOnTimeMs = 5;
// The pads' places in the keyboard buffer: a key typed after a roll waits behind these at most.
constexpr std::size_t kPadPlaces = 2;
// An FM stroke: 80 ms and the register waits around it.
constexpr double kStrokeMs = 84;

// A hit as the MIDI input hands it on (under the bus lock, as scheduler callbacks run).
void padHit(pc::Machine& machine, std::uint16_t key, std::int64_t at) {
  if (machine.find<pc::Keyboard>()->strike(key, at) == pc::Keyboard::StrikeEntry::Entered) {
    machine.requestInterrupt(pc::Keyboard::kInterruptLine, at);
  }
}

struct RollCase {
  const char* what;
  double deliveriesPerSecond;
  int hitsPerDelivery;  // a burst of bytes the input reads in one go, bass drum and snare in turn
  // The longest the drums stay silent while the roll goes on: what the strokes allow.
  double longestSilenceMs;
};

void PrintTo(const RollCase& c, std::ostream* out) { *out << c.what; }

class WholeProgramDrumPadsTest : public ::testing::TestWithParam<RollCase> {};

TEST_P(WholeProgramDrumPadsTest, StrokesSoundOnTimeAndAltXIsReadBehindThePadsPlacesAtMost) {
  const RollCase& c = GetParam();
  WholeProgram program;
  program.writeFile("klopf.ini", ShippedSettings("FM"));
  std::vector<double> hitMs;
  const double intervalMs = 1000 / c.deliveriesPerSecond;
  for (double at = kRollFromMs; at < kRollEndMs; at += intervalMs) {
    const bool bassFirst = hitMs.size() % 2 == 0;
    hitMs.push_back(at);
    program.at(at, [&c, bassFirst] {
      pc::Machine& machine = *pc::Machine::current();
      for (int i = 0; i < c.hitsPerDelivery; ++i) {
        padHit(machine, (i % 2 == 0) == bassFirst ? kKeyF9 : kKeyF10, machine.now());
      }
    });
  }
  program.type({{kRollEndMs, kKeyAltX}, {kRollEndMs + 3000, kKeyEnter}});
  ASSERT_EQ(program.run(), 0);

  const std::vector<FmStroke> strokes = FmStrokes(program.trace());
  std::size_t afterAltX = 0;
  double lastStrokeMs = kRollFromMs;
  for (const FmStroke& s : strokes) {
    if (s.ms < kRollFromMs) continue;
    if (s.ms > kRollEndMs) ++afterAltX;
    const auto hit = std::upper_bound(hitMs.begin(), hitMs.end(), s.ms);
    ASSERT_NE(hit, hitMs.begin()) << c.what;
    EXPECT_LE(s.ms - *std::prev(hit), kOnTimeMs) << c.what << ": a stroke at " << s.ms << " ms";
    EXPECT_LE(s.ms - lastStrokeMs, c.longestSilenceMs) << c.what << ": silent before " << s.ms << " ms";
    lastStrokeMs = s.ms;
  }
  EXPECT_GE(lastStrokeMs, kRollEndMs - c.longestSilenceMs) << c.what;
  EXPECT_LE(afterAltX, kPadPlaces) << c.what;
  const auto notice = std::find_if(program.screens().begin(), program.screens().end(),
                                   [](const auto& s) { return s.second.shows("Return drücken"_cp437); });
  ASSERT_NE(notice, program.screens().end()) << c.what;
  EXPECT_LT(notice->first, kRollEndMs + 1000) << c.what << ": Alt-X came late";
}

INSTANTIATE_TEST_SUITE_P(
    Rolls, WholeProgramDrumPadsTest,
    ::testing::Values(RollCase{"five hits a second: every one sounds", 5, 1, 200},
                      RollCase{"a roll of twenty hits a second: every other one", 20, 1, 100},
                      RollCase{"a flood of a megabyte a second: stroke after stroke", 1000, 333, kStrokeMs + kOnTimeMs}),
    [](const auto& info) {
      const double rate = info.param.deliveriesPerSecond * info.param.hitsPerDelivery;
      return "HitsPerSecond" + std::to_string(static_cast<long>(rate));
    });

}  // namespace
