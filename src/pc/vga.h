#pragma once
// The VGA adapter as the program and its BIOS see it: the colour table (DAC) behind ports
// 0x3C7 (read index), 0x3C8 (write index) and 0x3C9 (data), input status register 1 at 0x3DA,
// the video mode and the text cursor of the CRT controller.
//
// The colour table holds 256 entries of red, green and blue, 6 bits each; after three data
// bytes its index advances by itself. A mode set loads the BIOS's default table: the 16 text
// colours in entries 0-15 (the attribute controller is left as identity, so text colour n is
// entry n), a grey ramp, the hue table and black. Bit 3 of 0x3DA (and bit 0) is set while the
// vertical retrace runs, 70 times a second; a real sync pulse lasts 64 us, here it lasts
// kRetraceLength so that a polling loop on a busy host does not miss it. In virtual time a
// polling loop does not advance the clock, so each status read moves the adapter's own beam
// on to its next edge: a wait for the retrace ends after a few reads and each wait is one frame.
// Left out: the attribute controller, the sequencer, planar modes, and CRT registers besides the
// cursor (which the BIOS sets directly).
//
// Call every member under the machine's bus lock.

#include <array>
#include <cstdint>

#include "pc/machine.h"
#include "pc/port_device.h"

namespace pc {

class Vga : public PortDevice, public Component {
 public:
  static constexpr std::uint16_t kReadIndexPort = 0x3C7;
  static constexpr std::uint16_t kWriteIndexPort = 0x3C8;
  static constexpr std::uint16_t kDataPort = 0x3C9;
  static constexpr std::uint16_t kInputStatusPort = 0x3DA;
  static constexpr std::uint8_t kRetraceBit = 0x08;
  static constexpr EmuTime kFramePeriod = kNanosPerSecond / 70;
  static constexpr EmuTime kRetraceLength = kNanosPerMs / 2;

  static constexpr std::uint8_t kTextMode = 0x03;
  static constexpr std::uint8_t kGraphicsMode = 0x13;

  using Palette = std::array<std::uint8_t, 256 * 3>;  // red, green, blue of each entry, 0-63

  Vga(PortBus& bus, bool virtualClock);
  ~Vga() override;

  std::uint8_t readPort(std::uint16_t port, EmuTime t) override;
  void writePort(std::uint16_t port, std::uint8_t value, EmuTime t) override;

  // The mode set of the video BIOS: the mode, the default colour table, the cursor home.
  void setMode(std::uint8_t mode);
  std::uint8_t mode() const { return mode_; }
  const Palette& palette() const { return palette_; }

  void setCursor(int column, int row);
  int cursorColumn() const { return cursorColumn_; }
  int cursorRow() const { return cursorRow_; }
  void setCursorVisible(bool visible) { cursorVisible_ = visible; }
  bool cursorVisible() const { return cursorVisible_; }

  static const Palette& defaultPalette();

 private:
  bool inRetrace(EmuTime t) const;
  std::uint8_t readStatus(EmuTime t);

  PortBus& bus_;
  const bool virtualClock_;
  std::uint8_t mode_ = kTextMode;
  Palette palette_;
  std::uint8_t writeIndex_ = 0, readIndex_ = 0;
  int writeComponent_ = 0, readComponent_ = 0;
  bool lastAccessWasRead_ = false;
  EmuTime beamAhead_ = 0;  // virtual time: how far the beam has run ahead of the clock
  int cursorColumn_ = 0, cursorRow_ = 0;
  bool cursorVisible_ = true;
};

}  // namespace pc
