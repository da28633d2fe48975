#pragma once
// What must be put right however the program ends: output files that must be whole (the WAV
// file's header, the MIDI file's track length), and temporary files of writes that are not
// complete (a stored file's new version before its rename, a render's hidden output), which
// must not be left behind. Each open output registers a finisher, each temporary file a
// removal; EndOutputs() runs them all.
//
// Ways out:
// - a normal end or std::exit: each output completes itself as it closes (the machine's
//   destruction), each write removes its own temporary file; an atexit hook runs EndOutputs()
//   as well, for what is still open then;
// - a signal whose default ends the process (host/process/ending_signals.h): the first registration
//   arms a handler for each that is not ignored; it runs EndOutputs() and then lets the signal
//   take the course it had before (the previous handler, or the default ending, so that the
//   exit status tells the signal). A handler installed later that passes the signal on to the
//   one it found (as the terminal session does) reaches this one too;
// - a kill that cannot be caught (SIGKILL): outputs keep themselves current as they go (the
//   WAV header every second, the MIDI file after every message); a temporary file stays, and
//   the next write of its kind clears it.
//
// EndOutputs() is async-signal-safe and may run more than once, also from another signal
// handler: a finisher brings its file up to date with write(2)-level calls only and leaves it
// open, and a removal is one unlink(2) of a path copied when it was registered.

#include <string_view>

namespace host {

class OutputFinisher {
 public:
  // Brings the file up to date as it stands now. Async-signal-safe: no allocation, no locks,
  // no stdio.
  virtual void finishNow() noexcept = 0;

 protected:
  ~OutputFinisher() = default;
};

// At most a handful are open at once; one beyond that is left to its own periodic updates.
void RegisterOutputFinisher(OutputFinisher& finisher);
void UnregisterOutputFinisher(OutputFinisher& finisher);

// Runs every registered finisher. Async-signal-safe.
void FinishOutputs() noexcept;

// A temporary file that an ending signal removes while this object lives. Made before the
// file is created, so that no moment is left in which the file exists unguarded; the file
// itself is its owner's to remove or rename before the object goes. At most a handful at
// once; a path longer than the system takes is not guarded (it cannot be created either).
class TemporaryFileRemoval {
 public:
  explicit TemporaryFileRemoval(std::string_view path);
  ~TemporaryFileRemoval();
  TemporaryFileRemoval(const TemporaryFileRemoval&) = delete;
  TemporaryFileRemoval& operator=(const TemporaryFileRemoval&) = delete;

 private:
  int slot_ = -1;
};

// The finishers run, then the temporary files removed. Async-signal-safe.
void EndOutputs() noexcept;

}  // namespace host
