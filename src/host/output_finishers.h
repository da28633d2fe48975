#pragma once
// Output files that must be whole however the program ends (the WAV file's header, the MIDI
// file's track length). Each open output registers a finisher; FinishOutputs() runs them all.
//
// Ways out:
// - a normal end or std::exit: each output completes itself as it closes (the machine's
//   destruction); an atexit hook runs FinishOutputs() as well, for an output still open then;
// - a signal whose default ends the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,
//   SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGVTALRM, SIGPROF, SIGABRT): the first registration
//   arms a handler for each that is not ignored; it runs FinishOutputs() and then lets the
//   signal take the course it had before (the previous handler, or the default ending). A
//   handler installed later that passes the signal on to the one it found (as the terminal
//   session does) reaches this one too;
// - a kill that cannot be caught (SIGKILL): outputs keep themselves current as they go (the
//   WAV header every second, the MIDI file after every message).
//
// FinishOutputs() is async-signal-safe and may run more than once, also from another
// signal handler: a finisher brings its file up to date with write(2)-level calls only and
// leaves it open, so an output that goes on afterwards stays valid.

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

}  // namespace host
