#pragma once
// The broadcasts with which the bar editor's rows, buttons and dialog talk to each other, and
// the step that delete and insert work on.

#include <cstdint>

enum : std::uint16_t {
  cmGridUp = 1000,        // every row shows the step before its current one
  cmGridDown = 1001,      // every row shows the step after its current one
  cmGridRefresh = 1002,   // every row reloads its controls from BarDefinition
  cmDeleteStep = 1003,    // delete the cursor step
  cmInsertStep = 1004,    // insert a step at the cursor
  cmStepRemoved = 1005,   // the rows lower their limit by one
  cmHiHatPattern = 1006,  // open the hi-hat dialog
  cmTryBar = 1007,        // play the edited bar until a key is pressed
};

// The step of the row whose control last took the focus or last handled an event while
// focused; 0 when the editor opens.
extern std::int16_t CursorStep;
