#pragma once
// The hi-hat dialog of the bar editor: "HiHat auf jeden n. Schlag" sets the hi-hat mark on
// step 0 and every n-th step (n from 1 to 8) of BarDefinition and clears it on the others.
// Cancelled or left blank, nothing changes.

void RunHiHatDialog();
