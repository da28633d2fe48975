#pragma once
// The Sound Blaster card's settings in the BLASTER syntax: "A220 I5 D1 H5 T6" gives the base
// port (hex), interrupt line, 8-bit and 16-bit DMA channel and the card type, which sets the
// DSP version (T1 1.05, T3 2.01, T2/T4/T5 3.02, T6 4.05). "none" means no card.

#include <cstdint>
#include <optional>
#include <string>

namespace pc {

struct BlasterSettings {
  std::uint16_t port = 0x220;
  int irq = 5;
  int dma8 = 1;
  int dma16 = 5;
  int type = 6;

  std::uint8_t dspMajor() const;
  std::uint8_t dspMinor() const;
  // The 16-bit channel exists only on a card of type 6.
  bool hasDma16() const { return type == 6; }

  // Letters of other parts of a card (M mixer, P MIDI port, E wave table) are skipped; a bad
  // value keeps the default and, like a word that is no setting, is named in `ignored`
  // (blank-separated). nullopt for "none".
  static std::optional<BlasterSettings> parse(const std::string& text, std::string* ignored = nullptr);
  // BLASTER from the environment; unset or empty gives the defaults. What it ignores is named
  // in one line on standard error, with the settings used instead.
  static std::optional<BlasterSettings> fromEnvironment();
  // The settings in the BLASTER syntax, e.g. "A220 I5 D1 H5 T6".
  std::string text() const;
};

}  // namespace pc
