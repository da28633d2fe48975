// The BIOS keyboard buffer: 15 keys for the program's own stuffing, the terminal's keys that
// come faster than the program reads them kept in order behind it, and a drum pad's strikes,
// which must neither crowd out the terminal's keys nor reach the reader late.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "pc/keyboard.h"

namespace {

// Drives pc::Keyboard on its own, with no machine or interrupt around it, and checks which keys
// come out, in what order, and which are turned away. Keys enter through push, which a full buffer
// refuses, through type, which goes on into the type-ahead, or through strike, which carries a
// note's arrival time and may merge or be dropped. The plain tests fill a keyboard and drain it
// through pop. The table of strikes runs its steps against a clock the test owns, drains through
// popKeystroke, which also tells the arrival time, and then compares the tally.
std::vector<std::uint16_t> readAll(pc::Keyboard& keyboard) {
  std::vector<std::uint16_t> keys;
  while (auto key = keyboard.pop()) keys.push_back(*key);
  return keys;
}

TEST(KeyboardTest, TheBufferTakesFifteenKeysAndTheTerminalsKeysWaitBehindItInOrder) {
  struct Case {
    const char* what;
    std::size_t typed;     // keys from the terminal, 1, 2, 3 ...
    // Must not exceed `typed`: the refusals are checked as an unsigned difference of the two.
    std::size_t accepted;  // how many of them the program reads
  };
  const Case cases[] = {
      {"a few keys", 3, 3},
      {"a full buffer", pc::Keyboard::kCapacity, pc::Keyboard::kCapacity},
      {"a pasted file name of 120 characters", 120, 120},
      {"more than the type-ahead holds", 400, pc::Keyboard::kCapacity + pc::Keyboard::kTypeAheadCapacity},
  };
  for (const Case& c : cases) {
    pc::Keyboard keyboard;
    std::size_t refused = 0;
    // Keys count from 1, so the key read at index k must be k + 1. That also shows that an
    // overflow refuses the newest keys and leaves the ones already waiting alone.
    for (std::size_t k = 1; k <= c.typed; ++k) refused += keyboard.type(static_cast<std::uint16_t>(k)) ? 0 : 1;
    EXPECT_EQ(refused, c.typed - c.accepted) << c.what;
    const std::vector<std::uint16_t> keys = readAll(keyboard);
    ASSERT_EQ(keys.size(), c.accepted) << c.what;
    for (std::size_t k = 0; k < keys.size(); ++k) EXPECT_EQ(keys[k], k + 1) << c.what;
  }
}

TEST(KeyboardTest, StuffingAFullBufferIsRefusedAndAKeyReadMakesRoom) {
  pc::Keyboard keyboard;
  for (std::uint16_t k = 1; k <= pc::Keyboard::kCapacity; ++k) EXPECT_TRUE(keyboard.push(k));
  EXPECT_FALSE(keyboard.push(99));
  EXPECT_EQ(keyboard.pop(), std::uint16_t{1});
  EXPECT_TRUE(keyboard.push(16));
  // Key 1 has gone and key 16 has taken the place it left, so keys 2 to 16 remain: 15 again.
  EXPECT_EQ(readAll(keyboard).size(), pc::Keyboard::kCapacity);
}

// Steps on a keyboard whose clock the test sets; then everything is read, in order.
struct StrikeStep {
  // Take reads one key in the middle of the steps, Look only asks whether keys wait, and
  // Unsounding makes the keyboard believe that strikes do not sound.
  enum Kind { Strike, Type, Look, Take, ClockAt, Unsounding } kind;
  std::uint16_t code = 0;
  double ms = 0;  // Strike: the note's arrival; ClockAt: the reader's present from now on
};

template <class T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The terminal's keys 1 to `count`.
std::vector<StrikeStep> TypedKeys(std::uint16_t count) {
  std::vector<StrikeStep> steps;
  for (std::uint16_t k = 1; k <= count; ++k) steps.push_back({StrikeStep::Type, k});
  return steps;
}

TEST(KeyboardTest, StrikesTakeTwoPlacesMergeWhileUnreadAndAreDroppedWhenReadLate) {
  constexpr std::uint16_t kBass = 0x4300, kSnare = 0x4400, kF8 = 0x4200, kEsc = 0x011B;
  using S = StrikeStep;
  struct Read {
    std::uint16_t code;
    std::optional<double> arrivalMs;  // a strike's
  };
  struct Case {
    const char* what;
    std::vector<StrikeStep> steps;
    std::vector<Read> read;
    // Strikes only: a key typed by the terminal counts in neither number.
    std::uint64_t merged, dropped;
  };
  std::vector<Read> typedRead;
  for (std::uint16_t k = 1; k <= pc::Keyboard::kCapacity; ++k) typedRead.push_back({k, std::nullopt});
  const std::vector<Read> bassAndSnare = {{kBass, 0.0}, {kSnare, 0.0}};
  // Age counts only for a strike that came during the stroke before it. With the snare read at 0
  // and the bass arriving at 10, a read at 15 is just in time and one at 15.001 is too late; a
  // bass arriving at 300 waited for no stroke and is still read at 340. In the row with 15 typed
  // keys the two strikes leave 13 places, so the last two typed keys wait behind the buffer and
  // still come out in order.
  const Case cases[] = {
      {"a strike is read with the time of its note", {{S::Strike, kBass, 3}, {S::ClockAt, 0, 4}}, {{kBass, 3.0}}, 0, 0},
      {"the next strike of a key still unread takes its place, behind the keys typed between",
       {{S::Strike, kBass, 0}, {S::Type, kEsc}, {S::Strike, kSnare, 1}, {S::Strike, kBass, 2}, {S::ClockAt, 0, 3}},
       {{kEsc, std::nullopt}, {kSnare, 1.0}, {kBass, 2.0}}, 1, 0},
      {"bass drum and snare wait side by side; a third key finds no place",
       {{S::Strike, kBass, 0}, {S::Strike, kSnare, 0}, {S::Strike, kF8, 0}}, bassAndSnare, 0, 1},
      {"the terminal's keys keep the other places, and more wait behind them",
       std::vector<StrikeStep>{{S::Strike, kBass, 0}, {S::Strike, kSnare, 0}} + TypedKeys(pc::Keyboard::kCapacity),
       bassAndSnare + typedRead, 0, 0},
      {"a buffer that the terminal's keys fill has no place for a strike",
       TypedKeys(pc::Keyboard::kCapacity) + std::vector<StrikeStep>{{S::Strike, kBass, 0}}, typedRead, 0, 1},
      {"a strike that came during the stroke before it is in time when read 5 ms after its note",
       {{S::Strike, kSnare, 0}, {S::Take}, {S::Strike, kBass, 10}, {S::ClockAt, 0, 15}}, {{kSnare, 0.0}, {kBass, 10.0}},
       0, 0},
      {"read later, it is dropped, and the key behind it is read",
       {{S::Strike, kSnare, 0}, {S::Take}, {S::Strike, kBass, 10}, {S::Type, kEsc}, {S::ClockAt, 0, 15.001}},
       {{kSnare, 0.0}, {kEsc, std::nullopt}}, 0, 1},
      {"a strike that does not sound when read (a hit along a running bar) never grows old",
       {{S::Unsounding}, {S::Strike, kSnare, 0}, {S::Take}, {S::Strike, kBass, 10}, {S::ClockAt, 0, 100}},
       {{kSnare, 0.0}, {kBass, 10.0}}, 0, 0},
      {"a strike that waited for no stroke is read however late the reader comes",
       {{S::Strike, kSnare, 0}, {S::Take}, {S::ClockAt, 0, 300}, {S::Strike, kBass, 300}, {S::ClockAt, 0, 340}},
       {{kSnare, 0.0}, {kBass, 300.0}}, 0, 0},
      {"a strike the reader saw waiting is read however late",
       {{S::Strike, kBass, 0}, {S::Look}, {S::ClockAt, 0, 100}}, {{kBass, 0.0}}, 0, 0},
      {"nor does the next strike of its key take its place",
       {{S::Strike, kBass, 0}, {S::Look}, {S::Strike, kBass, 1}, {S::ClockAt, 0, 2}}, {{kBass, 0.0}, {kBass, 1.0}}, 0, 0},
  };
  for (const Case& c : cases) {
    // Declared before the keyboard, whose clock reads it by reference. Only ClockAt moves it; a
    // Strike step's time is the note's arrival and leaves the clock where it was.
    double clockMs = 0;
    pc::Keyboard keyboard([&clockMs] { return pc::fromMs(clockMs); });
    std::uint64_t struck = 0;
    const std::vector<Read>& expected = c.read;
    std::size_t i = 0;
    const auto readOne = [&](const pc::Keystroke& key) {
      // Returns from the lambda only, before expected[i] would run past the end; i then stays put,
      // so each further key is reported too.
      ASSERT_LT(i, expected.size()) << c.what << ": one key more, " << key.code;
      EXPECT_EQ(key.code, expected[i].code) << c.what << ", key " << i;
      // Both times come from the same conversion of the same milliseconds, so they can be compared
      // exactly.
      EXPECT_EQ(key.arrivedAt, expected[i].arrivalMs ? std::optional(pc::fromMs(*expected[i].arrivalMs)) : std::nullopt)
          << c.what << ", key " << i;
      ++i;
    };
    for (const StrikeStep& step : c.steps) {
      switch (step.kind) {
        case S::Strike:
          keyboard.strike(step.code, pc::fromMs(step.ms));
          ++struck;
          break;
        case S::Type: keyboard.type(step.code); break;
        // The answer is not needed: the call itself makes the waiting strikes count as seen, after
        // which they neither grow old nor merge.
        case S::Look: keyboard.waiting(); break;
        case S::Take:
          // Checked against the same list as the final drain, with i carried on, so a case lists
          // its keys in reading order whether a Take or the drain reads them.
          if (auto key = keyboard.popKeystroke()) readOne(*key);
          break;
        case S::ClockAt: clockMs = step.ms; break;
        case S::Unsounding: keyboard.setStrikesSound([] { return false; }); break;
      }
    }
    while (auto key = keyboard.popKeystroke()) readOne(*key);
    // Catches keys that never came; readOne catches those too many.
    EXPECT_EQ(i, expected.size()) << c.what;
    // Taken after the drain, because a late strike is dropped only when the reader comes to it.
    const pc::StrikeTally tally = keyboard.takeStrikeTally();
    // Counts merged and dropped strikes too: bass, snare, bass gives 3 struck and 1 merged, with 2
    // left to read.
    EXPECT_EQ(tally.struck, struck) << c.what;
    EXPECT_EQ(tally.merged, c.merged) << c.what;
    EXPECT_EQ(tally.dropped, c.dropped) << c.what;
  }
}

}  // namespace
