#pragma once
// The program from start to end: module set-up, start-up, the desktop's run, shutdown and the
// closing notice that waits for Return. Returns the exit code.

int RunKlopf();
