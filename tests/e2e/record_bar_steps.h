#pragma once
// The steps of a recording in a running klopf's pane, for the end-to-end tests: from the
// desktop with bar 014 through "Noten ausrichten" (1/16, 16 steps), the tempo set down to 40
// (a sixteenth of 375 ms), the strokes, the playback and "Speichern als" to bar "055" in the
// bar file. Call it under ASSERT_NO_FATAL_FAILURE.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "tmux_session.h"

namespace e2e {

inline constexpr std::chrono::milliseconds kSixteenthAtTempo40{375};

// Eight strokes on the first eight sixteenths, bass drum and snare in turn, give this bar.
inline constexpr const char* kEightStrokesBar =
    "055  15 00990099009900990000000000000000\r\n"
    "        99009900990099000000000000000000\r\n"
    "        X   X   X   X   X   X   X   X   \r\n";

// `strokes(start)` plays the strokes, the first at `start`; `bars` gets the bar file's text.
inline void RecordBar055AtTempo40(TmuxSession& tmux, const std::string& directory,
                                  const std::function<void(std::chrono::steady_clock::time_point)>& strokes,
                                  std::string& bars) {
  tmux.sendKeys({"M-u"});
  ASSERT_TRUE(tmux.waitFor("Noten ausrichten")) << tmux.capture();
  tmux.sendKeys({"M-o"});
  ASSERT_TRUE(tmux.waitFor("Esc Tempoeinstelung beenden")) << tmux.capture();
  for (int i = 0; i < 25; ++i) tmux.sendText("-");  // down to 40, no further
  ASSERT_TRUE(tmux.waitFor("Tempo  40")) << tmux.capture();
  tmux.sendKeys({"Escape"});
  ASSERT_TRUE(tmux.waitFor("Aufnahme-Start mit F9 = Base oder F10 = Snare")) << tmux.capture();
  const auto start = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  strokes(start);
  // The recording ends when the last step begins; Esc ends the playback that follows.
  std::this_thread::sleep_until(start + kSixteenthAtTempo40 * 15 + std::chrono::milliseconds(1500));
  tmux.sendKeys({"Escape"});
  ASSERT_TRUE(tmux.waitFor("Takt neu Ausrichten ?", std::chrono::seconds(15))) << tmux.capture();
  tmux.sendKeys({"M-n"});
  ASSERT_TRUE(tmux.waitFor("Speichern als")) << tmux.capture();
  tmux.sendText("055");
  tmux.sendKeys({"Enter"});
  EXPECT_TRUE(tmux.waitFor("Takt 055   Tempo  40")) << tmux.capture();
  std::ifstream barFile(directory + "/config.tkt", std::ios::binary);
  bars.assign(std::istreambuf_iterator<char>(barFile), std::istreambuf_iterator<char>());
}

// F9 and F10 in turn on the first eight sixteenths.
inline void TypeEightStrokes(TmuxSession& tmux, std::chrono::steady_clock::time_point start) {
  for (int step = 0; step < 8; ++step) {
    std::this_thread::sleep_until(start + kSixteenthAtTempo40 * step);
    tmux.sendKeys({step % 2 == 0 ? "F9" : "F10"});
  }
}

}  // namespace e2e
