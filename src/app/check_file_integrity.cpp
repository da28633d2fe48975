/*
 * Reads a file once from start to end, adding up its size and checksum, and compares both with the
 * expected values. The reading helper hands over blocks of fixed length because the checksum
 * depends on where each block begins. The outcome is returned as a code, and every outcome but the
 * intact one also prints a line.
 */
#include "app/check_file_integrity.h"

#include <array>
#include <string>

#include "app/file_checksum.h"
#include "dos/dos_console.h"
#include "dos/dos_files.h"
#include "text/cp437.h"

namespace {

// Here and not in the function that uses it, where clang 14 crashes on the literal.
constexpr std::string_view kChanged = " hat sich geändert !"_cp437;

// Fills the block unless the file ends first, so that every block but the last is whole.
std::uint16_t readBlock(dos::DosFile& file, std::array<char, kChecksumBlockLength>& block, std::size_t& length) {
  length = 0;
  // One read may bring fewer bytes than asked for. Byte numbers restart in every block, so a block
  // ending early at 1000 bytes would number the next byte 1 instead of 1001 and change the sum. A
  // file of 10000 bytes must come as 4096, 4096 and 1808.
  while (length < block.size()) {
    std::size_t got = 0;
    if (const std::uint16_t error = file.read(block.data() + length, block.size() - length, got); error != 0) {
      return error;
    }
    if (got == 0) break;
    length += got;
  }
  return dos::dos_error::kNone;
}

void reportChange(const std::string& line) {
  dos::WriteLine(line);
  dos::WriteLine("KLOPF neu installieren !");
  dos::ReadLine();
}

}  // namespace

int CheckFileIntegrity(std::string_view name, std::int32_t expectedSize, std::int32_t expectedChecksum) {
  const std::string fullName(name);
  dos::DosFile file;
  if (file.open(fullName, dos::DosFile::Mode::Read) != dos::dos_error::kNone) {
    dos::WriteLine("Datei " + fullName + " nicht vorhanden !");
    return file_integrity::kUnreadable;
  }
  std::array<char, kChecksumBlockLength> block;
  std::int32_t checksum = 0;
  // Wider than the expected size, so the count of a file beyond 2 GiB does not wrap round to a
  // matching number.
  std::int64_t size = 0;
  for (;;) {
    std::size_t got = 0;
    if (readBlock(file, block, got) != dos::dos_error::kNone) {
      dos::WriteLine("Fehler beim Lesen der Datei " + fullName);
      file.close();
      return file_integrity::kUnreadable;
    }
    if (got == 0) break;
    checksum = AddBlockToChecksum(checksum, reinterpret_cast<const std::uint8_t*>(block.data()), got);
    size += static_cast<std::int64_t>(got);
  }
  int outcome = file_integrity::kIntact;
  if (checksum != expectedChecksum) outcome = file_integrity::kChecksumDiffers;
  // Tested last so that it replaces the checksum outcome when both differ.
  if (size != expectedSize) outcome = file_integrity::kSizeDiffers;
  const std::string changed(kChanged);
  if (outcome == file_integrity::kChecksumDiffers) reportChange("Datei " + fullName + changed);
  if (outcome == file_integrity::kSizeDiffers) reportChange(std::string("Dateigröße von "_cp437) + fullName + changed);
  file.close();
  return outcome;
}
