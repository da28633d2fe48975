#pragma once
// The sound dialog "Klang einstellen": the user chooses one of the five sound modes, and the
// devices of the old and the new mode are stopped and started.

void RunSoundDialog();

// The devices a mode needs at start-up, and what it releases at the end.
void StartSoundModeDevices();
void StopSoundModeDevices();
