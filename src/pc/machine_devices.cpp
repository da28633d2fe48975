// The devices that a PC of this program has besides its core chips, put on every new machine.

#include "host/midi/midi_sink.h"
#include "pc/blaster_settings.h"
#include "pc/dma_controller.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/opl.h"
#include "pc/sound_blaster.h"
#include "pc/vga.h"

namespace pc {

void installDevices(Machine& machine) {
  machine.add(std::make_unique<Keyboard>([&machine] { return machine.now(); }));
  machine.setIntVector(Keyboard::kInterruptVector, &Keyboard::interruptHandler);
  machine.add(std::make_unique<Vga>(machine.bus(), machine.isVirtual()));

  // Sound: the DMA controllers, the FM chip at 0x388 and, unless BLASTER says "none", the card
  // (whose own ports base+8/9 reach the same FM chip) with its MIDI sink from KLOPF_MIDI.
  auto& dma = machine.add(std::make_unique<DmaController>(machine));
  auto& opl = machine.add(std::make_unique<Opl>(machine));
  if (const auto blaster = BlasterSettings::fromEnvironment()) {
    machine.bus().claim(blaster->port + 8, blaster->port + 9, opl);
    const host::MidiSinkChoice midi = host::MidiSinkChoice::fromEnvironment();
    host::Mixer& mixer = machine.mixer();
    machine.add(std::make_unique<SoundBlaster>(machine, dma, *blaster,
                                               [midi, &mixer] { return host::makeMidiSink(midi, mixer); }));
  }
}

}  // namespace pc
