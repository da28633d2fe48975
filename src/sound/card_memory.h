#pragma once
// Where the sample output keeps its buffers in the PC's memory, so that the DMA controller
// reaches them by their physical address. The whole area lies in the 64 KB DMA page 8
// (0x80000-0x8FFFF), below video memory, so no buffer crosses a page boundary.
//
//   0x80000  the eight premixed voices, 2501 samples each, in the order of VoiceIndex
//   0x84F00  the detection's probe buffer, 4 bytes of 0

#include <cstdint>

constexpr std::uint32_t kVoiceArea = 0x80000;
constexpr std::uint32_t kProbeBufferAddress = 0x84F00;
