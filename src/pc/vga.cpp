/*
 * Answers the VGA's colour table and status ports and keeps the mode and cursor for the BIOS side.
 * Data port accesses walk through palette_ by an index and a component, with separate pairs for
 * reading and writing, so neither disturbs the other. Status reads derive the retrace from the
 * time passed in; with a virtual clock they also move beamAhead_, so such a read changes state. A
 * mode set replaces whatever colours the program had loaded.
 */
#include "pc/vga.h"

namespace pc {
namespace {

using Palette = Vga::Palette;

void setEntry(Palette& p, int index, int red, int green, int blue) {
  p[3 * index] = static_cast<std::uint8_t>(red);
  p[3 * index + 1] = static_cast<std::uint8_t>(green);
  p[3 * index + 2] = static_cast<std::uint8_t>(blue);
}

// The 24 hues of one intensity block: from blue over magenta, red, yellow, green and cyan back
// towards blue, the moving component in four steps between low and high.
void setHueBlock(Palette& p, int first, int high, int low) {
  // Each loop leaves out the value it is heading for, because the next loop starts with it; six
  // loops of four thus give 24 entries without a repeat. With low 0 and high 63, level gives 0,
  // 16, 32, 47 and 63 for k from 0 to 4.
  int index = first;
  auto level = [&](int k) { return low + ((high - low) * k + 2) / 4; };
  for (int k = 0; k < 4; ++k) setEntry(p, index++, level(k), low, high);       // red rises
  for (int k = 4; k > 0; --k) setEntry(p, index++, high, low, level(k));       // blue falls
  for (int k = 0; k < 4; ++k) setEntry(p, index++, high, level(k), low);       // green rises
  for (int k = 4; k > 0; --k) setEntry(p, index++, level(k), high, low);       // red falls
  for (int k = 0; k < 4; ++k) setEntry(p, index++, low, high, level(k));       // blue rises
  for (int k = 4; k > 0; --k) setEntry(p, index++, low, level(k), high);       // green falls
}

Palette makeDefaultPalette() {
  Palette p{};
  constexpr int kTextColours[16][3] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},   {42, 0, 0},   {42, 0, 42},
      {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63},  {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
  };
  for (int i = 0; i < 16; ++i) setEntry(p, i, kTextColours[i][0], kTextColours[i][1], kTextColours[i][2]);
  constexpr int kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) setEntry(p, 16 + i, kGreys[i], kGreys[i], kGreys[i]);
  // High and low level of each block. Nine blocks of 24 fill entries 32 to 247.
  constexpr int kBlocks[9][2] = {{63, 0}, {63, 31}, {63, 45}, {28, 0}, {28, 14},
                                 {28, 20}, {16, 0}, {16, 8}, {16, 11}};
  for (int b = 0; b < 9; ++b) setHueBlock(p, 32 + 24 * b, kBlocks[b][0], kBlocks[b][1]);
  return p;  // 248-255 stay black
}

}  // namespace

const Palette& Vga::defaultPalette() {
  static const Palette palette = makeDefaultPalette();
  return palette;
}

Vga::Vga(PortBus& bus, bool virtualClock) : bus_(bus), virtualClock_(virtualClock), palette_(defaultPalette()) {
  bus_.claim(kReadIndexPort, kDataPort, *this);
  bus_.claim(kInputStatusPort, kInputStatusPort, *this);
}

Vga::~Vga() { bus_.release(*this); }

void Vga::setMode(std::uint8_t mode) {
  mode_ = mode;
  palette_ = defaultPalette();
  writeIndex_ = readIndex_ = 0;
  writeComponent_ = readComponent_ = 0;
  cursorColumn_ = cursorRow_ = 0;
  cursorVisible_ = mode == kTextMode;
}

void Vga::setCursor(int column, int row) {
  cursorColumn_ = column;
  cursorRow_ = row;
}

// The retrace is the first half millisecond of each frame, counted from time 0.
bool Vga::inRetrace(EmuTime t) const { return t % kFramePeriod < kRetraceLength; }

std::uint8_t Vga::readStatus(EmuTime t) {
  if (!virtualClock_) return inRetrace(t) ? (kRetraceBit | 1) : 0;
  // The next edge always lies after the beam, so reads at a standing clock alternate. At t 0 the
  // first read reports retrace and leaves beamAhead_ at 500000, the second reports none and leaves
  // it at 14285714, where the next frame starts, and the third reports retrace again.
  const EmuTime beam = t + beamAhead_;
  const bool retrace = inRetrace(beam);
  const EmuTime frameStart = beam - beam % kFramePeriod;
  const EmuTime nextEdge = retrace ? frameStart + kRetraceLength : frameStart + kFramePeriod;
  beamAhead_ = nextEdge - t;
  return retrace ? (kRetraceBit | 1) : 0;
}

std::uint8_t Vga::readPort(std::uint16_t port, EmuTime t) {
  switch (port) {
    case kInputStatusPort:
      return readStatus(t);
    case kReadIndexPort:
      return lastAccessWasRead_ ? 0x03 : 0x00;  // DAC state: 3 after a read index, 0 after a write
    case kWriteIndexPort:
      return writeIndex_;
    case kDataPort: {
      const std::uint8_t value = palette_[3 * readIndex_ + readComponent_];
      // After blue the next entry follows. The 8-bit index wraps from 255 to 0, so the highest
      // offset used is 3 * 255 + 2 = 767, the table's last byte.
      if (++readComponent_ == 3) {
        readComponent_ = 0;
        ++readIndex_;
      }
      return value;
    }
    default:
      return 0xFF;
  }
}

void Vga::writePort(std::uint16_t port, std::uint8_t value, EmuTime) {
  switch (port) {
    case kReadIndexPort:
      readIndex_ = value;
      readComponent_ = 0;
      lastAccessWasRead_ = true;
      break;
    case kWriteIndexPort:
      writeIndex_ = value;
      writeComponent_ = 0;
      lastAccessWasRead_ = false;
      break;
    case kDataPort:
      // Each byte takes effect at once, without waiting for the full triple. The mask keeps
      // entries within 0-63: a written 0xFF is stored as 63.
      palette_[3 * writeIndex_ + writeComponent_] = value & 0x3F;
      if (++writeComponent_ == 3) {
        writeComponent_ = 0;
        ++writeIndex_;
      }
      break;
    default:
      break;
  }
}

}  // namespace pc
