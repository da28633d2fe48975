// Which notes of a kit are the bass drum (F9) and the snare (F10): the start settings' notes
// and the General MIDI drums, the settings' first where they meet.

#include <gtest/gtest.h>

#include <map>

#include "app/drum_pads.h"
#include "config/start_settings.h"
#include "tv/event.h"

namespace {

TEST(DrumPadKeysTest, TheSettingsNotesAndTheGeneralMidiDrums) {
  struct Case {
    const char* what;
    std::int16_t bass, snare;                 // M_BD, M_SNARE
    std::map<int, std::uint16_t> keys;        // every note with a key
  };
  const Case cases[] = {
      {"the shipped settings", 35, 38, {{35, kbF9}, {36, kbF9}, {38, kbF10}, {40, kbF10}}},
      {"notes of their own", 45, 50, {{35, kbF9}, {36, kbF9}, {45, kbF9}, {38, kbF10}, {40, kbF10}, {50, kbF10}}},
      {"the bass drum on a General MIDI snare", 40, 38, {{35, kbF9}, {36, kbF9}, {40, kbF9}, {38, kbF10}}},
      {"both on one note: the bass drum", 60, 60, {{35, kbF9}, {36, kbF9}, {60, kbF9}, {38, kbF10}, {40, kbF10}}},
      {"notes beyond MIDI's", -1, 200, {{35, kbF9}, {36, kbF9}, {38, kbF10}, {40, kbF10}}},
  };
  const auto saved = StartSettings;
  for (const Case& c : cases) {
    StartSettings.MidiNoteBass = c.bass;
    StartSettings.MidiNoteSnare = c.snare;
    const dos::MidiNoteKeys keys = DrumPadKeys();
    std::map<int, std::uint16_t> got;
    for (int note = 0; note < 128; ++note) {
      if (keys[static_cast<std::size_t>(note)] != 0) got[note] = keys[static_cast<std::size_t>(note)];
    }
    EXPECT_EQ(got, c.keys) << c.what;
  }
  StartSettings = saved;
}

}  // namespace
