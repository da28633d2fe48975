/*
 * Leads the user through the sound card detection on the text screen: a notice before it, then
 * either the refusal or a report of what was found, each waiting for Return. The findings pass
 * from DetectSoundBlaster to the report and to the caller through the shared SbDetection.
 * StartSettings.MidiVocOk is settled on the way.
 */
#include "config/first_start_detection.h"

#include <string_view>

#include "config/start_settings.h"
#include "dos/bios_video.h"
#include "dos/dos_console.h"
#include "dos/text_notice.h"
#include "text/cp437.h"
#include "sound/sb_detection.h"

namespace {

constexpr std::uint8_t kVocDmaChannel = 1;

using dos::WriteNotice;

// Keys typed before Return belong to the line and are ignored.
void WaitForReturn() { dos::ReadLine(); }

// Only texts with umlauts need the _cp437 conversion; plain ASCII has the same bytes in CP437.
void WriteStartNotice() {
  WriteNotice({"Das Programm versucht die Werte Ihrer Soundkarte zu ermitteln", "Sollte das Programm dabei abstürzen, kopieren Sie bitte"_cp437,
               "die Datei <klopf.sic> nach <klopf.ini>", "", "Return drücken"_cp437});
}

void WriteNoCardNotice() {
  WriteNotice({"Es konnte keine soundblasterkompatible Karte gefunden werden.",
               "D.h. die Voc-Ausgabe ist nicht möglich !"_cp437, "", "Return drücken"_cp437});
}

void WriteDmaNotice() {
  WriteNotice({"Für den Voc-Sound wird nur der DMA-Kanal 1 unterstützt !"_cp437,
               "Wenn Sie diesen Wert der Karte nicht ändern, müssen Sie"_cp437, "auf den Voc-Sound verzichten !",
               "Return drücken"_cp437});
}

// Reads SbDetection, so it may run only after DetectSoundBlaster has found a card.
void WriteReport(std::uint8_t dspMajor) {
  dos::WriteText("\n");
  dos::WriteText(SoundBlasterName(dspMajor));
  dos::WriteText(" oder kompatibel auf Adresse ");
  WriteHexDigits(SbDetection.BasePort);
  dos::WriteLine();
  dos::WriteLine("Die Soundkarte reagiert auf IRQ " + std::to_string(SbDetection.InterruptLine.load()));
  dos::WriteLine("und DMA-Kanal " + std::to_string(SbDetection.Dma8));
  if (SbDetection.Dma16 != kSbNone) {
    dos::WriteText(" sowie \n\r");
    dos::WriteLine("DMA-Kanal " + std::to_string(SbDetection.Dma16) + std::string(" (für 16-Bit-Samples)."_cp437));
  }
  dos::WriteLine();
  dos::WriteLine("Sollten diese Werte nicht stimmen kopieren Sie bitte");
  dos::WriteLine("die Datei <klopf.sic> nach <klopf.ini>");
  dos::WriteLine("und nehmen die Einstellung per Hand vor.");
  dos::WriteLine("Return drücken"_cp437);
  WaitForReturn();
}

}  // namespace

// Recursion puts the higher digits first and ends at 0, which itself yields a digit. A positive
// number thus gets a leading zero: 544 gives "0220", while 0 gives "0".
std::string HexDigits(unsigned n) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  return (n > 0 ? HexDigits(n / 16) : std::string()) + kDigits[n % 16];
}

void WriteHexDigits(unsigned n) { dos::WriteText(HexDigits(n)); }

bool DetectSoundCardWithNotice(std::uint16_t& port, std::uint8_t& irq, std::uint8_t& dma) {
  // Assumed true at first; the two failing cases below take it back.
  StartSettings.MidiVocOk = true;
  dos::ClearScreen();
  WriteStartNotice();
  // The detection can hang the machine, so the user must have read the way out before it starts.
  WaitForReturn();

  const std::uint8_t dspMajor = DetectSoundBlaster();
  if (dspMajor == 0) {
    WriteNoCardNotice();
    WaitForReturn();
    StartSettings.MidiVocOk = false;
    // The caller's port, irq and dma keep their former values here.
    return false;
  }
  WriteReport(dspMajor);
  // A card on another DMA channel still counts as found: its values are handed over and the result
  // is true, but sample and MIDI output stay off.
  if (SbDetection.Dma8 != kVocDmaChannel) {
    WriteDmaNotice();
    WaitForReturn();
    StartSettings.MidiVocOk = false;
  }
  port = SbDetection.BasePort;
  irq = SbDetection.InterruptLine.load();
  dma = SbDetection.Dma8;
  return true;
}
