#pragma once
// The dialog "Üben" (F6, the last item of the menu Optionen): every practice setting in one
// place, the timing of the hits and whether F9 and F10 sound while a bar plays, the click, the
// swing, the tempo trainer and the silent bars. OK keeps them, also in "ueben.ini" for the next
// start; Abbruch changes nothing; Hilfe shows "UEBEN.HLP" inside the dialog.

void RunPracticeDialog();
