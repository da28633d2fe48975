#pragma once
// What the benchmarks of the whole program share: a scratch program directory holding the
// shipped files and the settings of a machine without a card (so no card detection runs),
// entered for its lifetime; the PC switched on; keys typed into it as its keyboard controller
// types them.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace bench {

class ProgramDirectory {
 public:
  // `sound` is the settings file's sound word ("FM", "SPEAKER" ...).
  explicit ProgramDirectory(const char* sound = "FM");
  ~ProgramDirectory();
  ProgramDirectory(const ProgramDirectory&) = delete;
  ProgramDirectory& operator=(const ProgramDirectory&) = delete;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// Switches on a PC on that clock whose sound goes to `audio` (a KLOPF_AUDIO value).
pc::Machine& SwitchOnMachine(pc::ClockMode clock, const std::string& audio = "null");

// Waits on another thread than the program's until its desktop is up: the program's 1 kHz timer
// runs (start-up takes about 2.5 s: FM set-up, the start picture and its fade), and 300 ms more.
// Keys typed before would fill the buffer.
void WaitForDesktop(pc::Machine& machine);

// Alt-X, and a second later the Return that the closing notice waits for.
void QuitTheProgram(pc::Machine& machine);

// Types a key (a PC key code, tv/event.h): into the keyboard buffer, with the keyboard's interrupt. From any thread, or
// from a scheduler callback with `locked` (the bus lock is held there already).
void TypeKey(pc::Machine& machine, std::uint16_t code, bool locked = false);

// Bar 014 of the scratch program directory's bar file made a bass drum on every step without
// hi-hat: both probability rows 99 (the bass drum wins every step, no snare beside it), so
// that the strokes are alike and found in the audio to a fraction of a sample.
void MakeBassOnlyStartBar();

// The whole program in FM with its sound going to `wavPath` on the real-time clock, playing
// the bass-only start bar for `seconds` as a user does: grey + `fasterKeys` times once the
// desktop is up, then `busy` busy loops started, F2, and at the end Alt-X and Return.
// `switchedOn` sees the machine before the program runs. Gives the program's exit code.
int PlayBassOnlyBar(const std::string& wavPath, int fasterKeys, int busy, double seconds,
                    const std::function<void(pc::Machine&)>& switchedOn = {});

// The onsets of the like strokes in a WAV file (testing_support::strokeOnsets: the first, from
// silence, the pattern of the others, each looked for within `searchMs` of where the spacing
// before it points), in milliseconds from the file's start; none in a silent file.
std::vector<double> StrokeOnsetsMs(const std::string& wavPath, double spacingMs, double searchMs = 20);

// Busy loops beside the program: child processes at its own priority, as `stress --cpu`
// makes them; stopped and reaped by StopBusyLoops.
std::vector<pid_t> StartBusyLoops(int count);
void StopBusyLoops(const std::vector<pid_t>& children);

}  // namespace bench
