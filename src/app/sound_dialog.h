#pragma once
// The sound dialog "Klang einstellen": the user chooses one of the five sound modes, and the
// devices of the old and the new mode are stopped and started. A sample mode whose files
// cannot be used, or Voc on a DMA channel the card's samples cannot take, is told in a box,
// and the mode in force stays.

void RunSoundDialog();

// The devices a mode needs at start-up, and what it releases at the end. At start-up a sample
// file that cannot be used ends the program (nothing is lost yet); Voc on a DMA channel the
// samples cannot take is told and the run goes on with FM.
void StartSoundModeDevices();
void StopSoundModeDevices();
