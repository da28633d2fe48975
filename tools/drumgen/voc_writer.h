#pragma once
// Writes a Creative Voice File (version 1.10) with one unpacked 8-bit sound block.

#include <cstdint>
#include <string>

#include "drum_synth.h"

namespace drumgen {

// Throws std::runtime_error when the file cannot be written.
void WriteVocFile(const std::string& path, std::uint8_t timeConstant, const Samples& samples);

}  // namespace drumgen
