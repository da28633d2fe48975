#pragma once
// The PC's console in the host's terminal, for a program's main: StartTerminalConsole() shows
// the emulated screen in the terminal (text mode and mode 0x13, the colour table applied) and
// types the terminal's keys and mouse into the one BIOS keyboard buffer, on a thread of its own.
//
// It starts only when standard input and output are both terminals and KLOPF_DISPLAY is not
// "none"; otherwise (unit tests, output to a file or pipe) it returns false and nothing changes.
// It runs on the machine that is switched on (switching one on first); stop it before switching
// that machine off. It stops, giving the terminal back as it was, at StopTerminalConsole(), at
// exit (std::exit or the end of main) and on the signals that end the process; an ordinary stop
// leaves the text screen's last lines on the terminal, as DOS leaves a program's last messages.
// KLOPF_COLORS ("8", "16", "256", "truecolor") overrides the colour depth the terminal reports.
// A terminal that cannot place the cursor (TERM=dumb) ends the program at once with one line
// and exit code 1. While it runs, host messages go to "klopf.log" in the current directory (the
// program's working directory, beside klopf.ini) and are shown on the normal screen after it.

namespace dos {

bool StartTerminalConsole();
void StopTerminalConsole();
bool TerminalConsoleRunning();

}  // namespace dos
