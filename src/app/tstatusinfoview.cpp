/*
 * Paints one text row from the global playback settings, the current bar and the sound mode; it
 * keeps no copy of them, so a change appears only with the next draw. The settings go into the
 * buffer first, and a RecordingPhase of 1 or 2 then overwrites them before the single write to the
 * screen.
 */
#include "app/tstatusinfoview.h"

#include <cmath>
#include <cstdio>

#include "common/bar_definition.h"
#include "common/playback_state.h"
#include "sound/sound_mode.h"

int RecordingPhase = 0;

namespace {

// Pads with blanks on the left but never cuts: 7 in width 3 becomes two blanks and 7, while 1234
// would run into the next column.
std::string rightAligned(long value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%*ld", width, value);
  return text;
}

std::string tempoText() { return rightAligned(std::lround(PlaybackSettings.Tempo), 3); }

}  // namespace

TStatusInfoView::TStatusInfoView(const TRect& bounds) : TView(bounds) { growMode = gfGrowHiX | gfGrowHiY; }

void TStatusInfoView::draw() {
  const std::uint8_t background = getColor(1);
  const std::uint8_t text = getColor(12);
  TDrawBuffer buffer;
  buffer.moveChar(0, ' ', background, size.x);
  auto put = [&](int column, std::string_view s) { buffer.moveStr(column, s, text); };

  put(0, "Takt ");
  put(5, BarDefinition.BarNumber);
  put(11, "Tempo ");
  put(17, tempoText());
  put(22, PlaybackSettings.DbOn ? "DB-On" : "DB-Off");
  // At zero, columns 30 to 37 keep the blanks of the initial fill.
  if (PlaybackSettings.HumanError > 0) {
    put(30, "H-Err ");
    put(36, rightAligned(PlaybackSettings.HumanError, 2));
  }
  put(40, PlaybackSettings.AccentBeat > 0 ? "Beton-On" : "Beton-Off");
  put(51, PlaybackSettings.Simultaneous ? "Gleichz-On" : "Gleichz-Off");
  put(63, SoundModeStatusText(SoundMode));

  if (RecordingPhase == 1) {
    put(0, "Esc Tempoeinstelung beenden  + Schneller  - Langsamer          ");
    put(62, "Tempo ");
    put(68, tempoText());
    put(71, "     ");
  } else if (RecordingPhase == 2) {
    std::string prompt = "Aufnahme-Start mit F9 = Base oder F10 = Snare";
    // Padded to columns 0 to 75, the same stretch that phase 1 covers.
    prompt.resize(76, ' ');
    put(0, prompt);
  }
  writeLine(0, 0, size.x, 1, buffer);
}
