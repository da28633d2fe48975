/*
 * Builds the whole file in memory, header first, then one sound block and the terminator, and
 * writes it in one go. Multi-byte numbers go out low byte first, whatever the host's byte order.
 */
#include "voc_writer.h"

#include <fstream>
#include <stdexcept>
#include <vector>

namespace drumgen {
namespace {

// Exactly 20 bytes with no closing NUL, so sizeof gives the length to write.
constexpr char kIdentification[20] = {'C', 'r', 'e', 'a', 't', 'i', 'v', 'e', ' ', 'V',
                                      'o', 'i', 'c', 'e', ' ', 'F', 'i', 'l', 'e', 0x1A};
// Offset of the first block: 20 bytes of identification and three 16-bit words.
constexpr std::uint16_t kHeaderSize = 26;
constexpr std::uint16_t kVersion = 0x010A;
constexpr std::uint8_t kSoundBlock = 1;
constexpr std::uint8_t kTerminator = 0;

void Put16(std::vector<char>& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

}  // namespace

void WriteVocFile(const std::string& path, std::uint8_t timeConstant, const Samples& samples) {
  std::vector<char> out(kIdentification, kIdentification + sizeof kIdentification);
  Put16(out, kHeaderSize);
  Put16(out, kVersion);
  // The format's check word, the complement of the version plus 0x1234: for 0x010A it is 0x1129.
  Put16(out, static_cast<std::uint16_t>(0x1234 - kVersion - 1));

  // Counts the time constant and packing bytes too: 50 samples give 52, stored in three bytes as
  // 34 00 00.
  const std::uint32_t bodyLength = static_cast<std::uint32_t>(samples.size()) + 2;
  out.push_back(static_cast<char>(kSoundBlock));
  out.push_back(static_cast<char>(bodyLength & 0xFF));
  out.push_back(static_cast<char>((bodyLength >> 8) & 0xFF));
  out.push_back(static_cast<char>((bodyLength >> 16) & 0xFF));
  out.push_back(static_cast<char>(timeConstant));
  out.push_back(0);  // not packed
  out.insert(out.end(), samples.begin(), samples.end());
  out.push_back(static_cast<char>(kTerminator));

  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  // Closing flushes the buffer, so a write that fails only then is still seen by the check below.
  file.close();
  if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace drumgen
