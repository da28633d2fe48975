// Terminal bytes to PC key codes and mouse events.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/terminal_key_decoder.h"

namespace {

using host::TerminalInputEvent;
using host::TerminalKeyDecoder;
using host::TerminalMouse;

// Feeds terminal bytes to a TerminalKeyDecoder and checks the events it appends: mouse reports,
// and PC key codes with the scan code in the high byte and the character in the low one. An Escape
// may be a key or the start of a sequence, so feed holds back what is unfinished, pending reports
// it, and resolveTimeout settles it. The key tables go through decode, which tries each string
// whole and in single bytes; the mouse test keeps one decoder throughout, because held buttons
// carry over from report to report.
std::vector<std::uint16_t> keysOf(const TerminalKeyDecoder::Events& events) {
  std::vector<std::uint16_t> keys;
  for (const auto& e : events) {
    if (e.kind == TerminalInputEvent::Kind::Key) keys.push_back(e.key);
  }
  return keys;
}

// Decodes the bytes as they come in one read, and again byte by byte; both must agree.
std::vector<std::uint16_t> decode(const std::string& bytes) {
  TerminalKeyDecoder whole;
  TerminalKeyDecoder::Events events;
  whole.feed(bytes, events);
  // Strings that could still go on are settled here: a lone Escape becomes 0x011B, and Escape with
  // O becomes Alt-O, 0x1800.
  if (whole.pending()) whole.resolveTimeout(events);
  TerminalKeyDecoder split;
  TerminalKeyDecoder::Events splitEvents;
  // Each byte is a read of its own, so sequences and two-byte UTF-8 characters are cut at every
  // possible place.
  for (char c : bytes) split.feed(std::string(1, c), splitEvents);
  if (split.pending()) split.resolveTimeout(splitEvents);
  EXPECT_EQ(keysOf(events), keysOf(splitEvents)) << "split decoding of " << testing::PrintToString(bytes);
  return keysOf(events);
}

struct KeyCase {
  const char* what;
  std::string bytes;
  std::uint16_t code;
};

TEST(TerminalKeyDecoderTest, SequencesGiveTheirPcKeyCodes) {
  // Keys without a character have a low byte of 0, and so do Alt combinations: X is 0x2D58, Alt-X
  // 0x2D00. Umlauts come as UTF-8 and leave as CP437, so C3 A4 ends in 84. Literals such as "\x1b"
  // "a" are split because a hex escape takes in every hex digit that follows it.
  const KeyCase cases[] = {
      {"F1 (SS3)", "\x1bOP", 0x3B00},          {"F2 (SS3)", "\x1bOQ", 0x3C00},
      {"F4 (SS3)", "\x1bOS", 0x3E00},          {"F1 (rxvt)", "\x1b[11~", 0x3B00},
      {"F5", "\x1b[15~", 0x3F00},              {"F6", "\x1b[17~", 0x4000},
      {"F10", "\x1b[21~", 0x4400},             {"F1 (Linux console)", "\x1b[[A", 0x3B00},
      {"Shift-F2", "\x1b[1;2Q", 0x5500},       {"Alt-F3", "\x1b[1;3R", 0x6A00},
      {"Up", "\x1b[A", 0x4800},                {"Down (application)", "\x1bOB", 0x5000},
      {"Left", "\x1b[D", 0x4B00},              {"Right", "\x1bOC", 0x4D00},
      {"Home", "\x1b[H", 0x4700},              {"Home (VT220)", "\x1b[1~", 0x4700},
      {"End", "\x1bOF", 0x4F00},               {"End (VT220)", "\x1b[4~", 0x4F00},
      {"PgUp", "\x1b[5~", 0x4900},             {"PgDn", "\x1b[6~", 0x5100},
      {"Insert", "\x1b[2~", 0x5200},           {"Delete", "\x1b[3~", 0x5300},
      {"Ctrl-Left", "\x1b[1;5D", 0x7300},      {"Ctrl-Right", "\x1b[1;5C", 0x7400},
      {"Ctrl-Left (rxvt)", "\x1bOd", 0x7300},  {"Ctrl-PgUp", "\x1b[5;5~", 0x8400},
      {"Shift-Tab", "\x1b[Z", 0x0F00},         {"grey +", "\x1bOk", 0x4E2B},
      {"grey -", "\x1bOm", 0x4A2D},            {"grey *", "\x1bOj", 0x372A},
      {"keypad Enter", "\x1bOM", 0x1C0D},      {"keypad 7", "\x1bOw", 0x4737},
      {"Esc", "\x1b", 0x011B},                 {"Enter", "\r", 0x1C0D},
      {"Tab", "\t", 0x0F09},                   {"Backspace (DEL)", "\x7f", 0x0E08},
      {"Backspace (^H)", "\b", 0x0E08},        {"Space", " ", 0x3920},
      {"main +", "+", 0x0D2B},                 {"main -", "-", 0x0C2D},
      {"a", "a", 0x1E61},                      {"X", "X", 0x2D58},
      {"digit 1", "1", 0x0231},                {"Ctrl-C", "\x03", 0x2E03},
      {"Alt-X", "\x1bx", 0x2D00},              {"Alt-Shift-X", "\x1bX", 0x2D00},
      {"Alt-A", "\x1b" "a", 0x1E00},           {"Alt-1", "\x1b" "1", 0x7800},
      {"Alt-0", "\x1b" "0", 0x8100},           {"Alt-O on its own", "\x1bO", 0x1800},
      {"Alt-[ on its own", "\x1b[", 0x1A00},   {"ä", "\xc3\xa4", 0x2884},
      {"ö", "\xc3\xb6", 0x2794},               {"ü", "\xc3\xbc", 0x1A81},
      {"Ä", "\xc3\x84", 0x288E},               {"Ö", "\xc3\x96", 0x2799},
      {"Ü", "\xc3\x9c", 0x1A9A},               {"ß", "\xc3\x9f", 0x0CE1},
      {"é (no key of its own)", "\xc3\xa9", 0x0082}, {"Alt-ä", "\x1b\xc3\xa4", 0x2800},
  };
  for (const KeyCase& c : cases) {
    // Comparing with a list of one also rules out extra keys from the same bytes.
    EXPECT_EQ(decode(c.bytes), std::vector<std::uint16_t>{c.code}) << c.what;
  }
}

TEST(TerminalKeyDecoderTest, KeysInOneReadComeInOrder) {
  // The two Escapes at the end stay two keys; they neither merge nor turn into an Alt combination.
  EXPECT_EQ(decode("a\x1bOk\x1b[A\x1b\x1b"), (std::vector<std::uint16_t>{0x1E61, 0x4E2B, 0x4800, 0x011B, 0x011B}));
}

TEST(TerminalKeyDecoderTest, UnknownSequencesAndStrayBytesAreDropped) {
  // In turn: a number without a key, a focus report, a lone UTF-8 continuation byte and a whole
  // character without a code. The z shows that decoding picks up again right after them.
  EXPECT_EQ(decode("\x1b[99~\x1b[I\x80\xe2\x98\x83z"), std::vector<std::uint16_t>{0x2C7A});  // ☃ has no CP437 code
}

TEST(TerminalKeyDecoderTest, ParametersTooLargeForAnyKeyAreDroppedSafely) {
  const std::string digits(12, '4');  // more than an int holds
  // The large numbers stand in a key sequence and in a mouse report's button and column. Both must
  // be consumed up to their final letter, or leftover digits would come out as typed keys.
  EXPECT_EQ(decode("\x1b[" + digits + "~\x1b[<" + digits + ";" + digits + ";1Mz"), std::vector<std::uint16_t>{0x2C7A});
}

TEST(TerminalKeyDecoderTest, AnEscapeWaitsForTheRestOrForTheTimeout) {
  TerminalKeyDecoder decoder;
  TerminalKeyDecoder::Events events;
  decoder.feed("\x1b", events);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(decoder.pending());
  decoder.feed("[1;5", events);
  // Still no event: the parameters are there, but only the final letter tells which key it is.
  EXPECT_TRUE(events.empty());
  decoder.feed("D", events);
  EXPECT_EQ(keysOf(events), std::vector<std::uint16_t>{0x7300});
  EXPECT_FALSE(decoder.pending());
  decoder.feed("\xc3", events);  // half a character, never completed
  decoder.resolveTimeout(events);
  // The one event is the Ctrl-Left from before, as events are appended and the half character
  // gives none.
  EXPECT_EQ(events.size(), 1u);
  EXPECT_FALSE(decoder.pending());
}

TEST(TerminalKeyDecoderTest, TheTerminalsOwnSequencesTakePrecedence) {
  TerminalKeyDecoder decoder;
  // An added sequence joins the built-in ones: Insert still decodes, although both begin with
  // \x1b[2.
  decoder.addSequence("\x1b[25~", 0x3C00);
  TerminalKeyDecoder::Events events;
  decoder.feed("\x1b[25~\x1b[2~", events);
  EXPECT_EQ(keysOf(events), (std::vector<std::uint16_t>{0x3C00, 0x5200}));
}

// Column and row count from 0, while the reports count from 1. The buttons are those held after
// the event, 1 for left and 2 for right.
struct MouseCase {
  std::string bytes;
  TerminalMouse::Kind kind;
  int column, row, buttons;
};

TEST(TerminalKeyDecoderTest, MouseReportsGiveClicksDragsAndTheWheel) {
  // The order matters, as each row builds on the buttons left by the one before: left down 1, drag
  // 1, right down 3, left up 2, right up 0. In the X10 form each value is a byte with 32 added, so
  // a space is button 0, '!' is position 1, and '#' is 3, a release that names no button.
  const MouseCase cases[] = {
      {"\x1b[<0;11;6M", TerminalMouse::Kind::Down, 10, 5, 1},
      {"\x1b[<32;12;6M", TerminalMouse::Kind::Move, 11, 5, 1},  // drag with the left button
      {"\x1b[<2;12;7M", TerminalMouse::Kind::Down, 11, 6, 3},
      {"\x1b[<0;12;7m", TerminalMouse::Kind::Up, 11, 6, 2},
      {"\x1b[<2;12;7m", TerminalMouse::Kind::Up, 11, 6, 0},
      {"\x1b[<64;1;1M", TerminalMouse::Kind::WheelUp, 0, 0, 0},
      {"\x1b[<65;1;1M", TerminalMouse::Kind::WheelDown, 0, 0, 0},
      {"\x1b[M !!", TerminalMouse::Kind::Down, 0, 0, 1},  // X10 form
      {"\x1b[M#!!", TerminalMouse::Kind::Up, 0, 0, 0},
  };
  TerminalKeyDecoder decoder;
  for (const MouseCase& c : cases) {
    TerminalKeyDecoder::Events events;
    decoder.feed(c.bytes, events);
    // Stops the test here, since events[0] is read next.
    ASSERT_EQ(events.size(), 1u) << testing::PrintToString(c.bytes);
    ASSERT_EQ(events[0].kind, TerminalInputEvent::Kind::Mouse);
    const TerminalMouse& m = events[0].mouse;
    EXPECT_EQ(m.kind, c.kind) << testing::PrintToString(c.bytes);
    EXPECT_EQ(m.column, c.column);
    EXPECT_EQ(m.row, c.row);
    EXPECT_EQ(m.buttons, c.buttons) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
