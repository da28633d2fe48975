/*
 * Goes through two lists of files, one tested for presence only and one tested for unchanged
 * contents, and combines the results into one answer. The directory and the source of the expected
 * sums are parameters of the working overload; the overload without parameters supplies the real
 * ones. A failure only clears the flag and the loops go on.
 */
#include "app/check_installation.h"

#include "common/can_open_file.h"
#include "app/check_file_integrity.h"
#include "dos/dos_console.h"
#include "dos/program_path.h"

namespace {

// A missing file's line is printed exactly as it stands here, so the text has to name the file
// itself.
struct PresenceTest {
  std::string_view file;
  std::string_view lineWhenMissing;
};

// Started from elsewhere, the program would not find its own files by their bare names later.
const PresenceTest kPresenceTests[] = {
    {kHostExecutable, "KLOPF darf nur direkt aus dem Verzeichnis gestartet werden !"},
    {"BASS.VOC", "Datei BASS.VOC fehlt !"},
    {"SNARE.VOC", "Datei SNARE.VOC fehlt !"},
    {"HIHAT.VOC", "Datei HIHAT.VOC fehlt !"},
    {"LEER.VOC", "Datei LEER.VOC fehlt !"},
    {"CONFIG.TKT", "Datei CONFIG.TKT nicht vorhanden !"},
    {"ZUFALL.TKT", "Datei ZUFALL.TKT nicht vorhanden !"},
    {"KLOPF.SIC", "Datei KLOPF.SIC nicht vorhanden !"},
};

// The help texts and lessons must also be unchanged.
constexpr std::string_view kFullyTestedFiles[] = {
    "EDIT.HLP",    "AUFN.HLP",    "SONG.HLP",    "START.HLP",   "KLANG.HLP",   "GRUESSE.HLP", "ALLGEM.HLP",
    "OPTIONEN.HLP", "LESSON1.TKT", "LESSON2.TKT", "LESSON3.TKT", "LESSON4.TKT", "LESSON5.TKT", "LESSON6.TKT",
    "LESSON7.TKT", "LESSON8.TKT", "LESSON9.TKT", "LESSON1.LES", "LESSON2.LES", "LESSON3.LES", "LESSON4.LES",
    "LESSON5.LES", "LESSON6.LES", "LESSON7.LES", "LESSON8.LES", "LESSON9.LES",
};

}  // namespace

bool CheckInstallation(const std::string& programDir, const std::function<ShippedFileSum(std::string_view)>& sumOf) {
  bool passed = true;
  for (const PresenceTest& test : kPresenceTests) {
    if (!CanOpenFile(programDir + std::string(test.file))) {
      dos::WriteLine(test.lineWhenMissing);
      passed = false;
    }
  }
  for (std::string_view file : kFullyTestedFiles) {
    const ShippedFileSum sum = sumOf(file);
    // CheckFileIntegrity prints its own message, so only the flag is changed here. It also waits
    // for Return at a changed file: with two changed lessons the user presses Return twice.
    if (CheckFileIntegrity(programDir + std::string(file), sum.size, sum.checksum) != file_integrity::kIntact) {
      passed = false;
    }
  }
  return passed;
}

bool CheckInstallation() { return CheckInstallation(dos::ProgramDir(), ShippedSum); }
