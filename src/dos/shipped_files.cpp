#include "dos/shipped_files.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace dos {
namespace {

namespace fs = std::filesystem;

// Name -> content hash of the copy put into the directory.
using InstalledRecord = std::map<std::string, std::uint64_t, std::less<>>;

// FNV-1a, 64 bits: tells one version of a text from another; nobody forges a help text.
std::uint64_t ContentHash(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

bool ReadWhole(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  bytes = content.str();
  return !in.bad();
}

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

std::string Folded(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// The names in the directory by their letters in one case: where "Snare.voc" is not there, the
// program opens "SNARE.VOC" under that name, so a file of another spelling is the one there.
std::map<std::string, std::string> NamesByFoldedCase(const fs::path& dir, std::error_code& error) {
  std::map<std::string, std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    const std::string name = entry.path().filename().string();
    names.emplace(Folded(name), name);
  }
  return names;
}

// Lines of a 16-digit hex hash, a blank and the name; a line of any other form is skipped.
InstalledRecord ReadRecord(const fs::path& path) {
  InstalledRecord record;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (line.size() < 18 || line[16] != ' ') continue;
    std::uint64_t hash = 0;
    bool hex = true;
    for (int i = 0; i < 16 && hex; ++i) {
      const char c = line[i];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      hex = digit >= 0;
      hash = hash << 4 | static_cast<std::uint64_t>(digit);
    }
    if (hex) record[line.substr(17)] = hash;
  }
  return record;
}

// Writes `bytes` under a temporary name beside `target` and then puts it in place: over the
// target when `replace`, else only if the name is still free (link + unlink), never over a file
// that appeared meanwhile. An interrupted start never leaves a half file that later starts keep.
void PutInPlace(const fs::path& target, std::string_view bytes, bool replace, std::error_code& error) {
  const fs::path partial = target.parent_path() / ("." + target.filename().string() + ".part");
  fs::remove(partial, error);
  if (error) return;
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) error = std::make_error_code(std::errc::io_error);
  }
  if (!error && replace) {
    fs::rename(partial, target, error);
  } else if (!error && ::link(partial.c_str(), target.c_str()) != 0 && errno != EEXIST) {
    error = std::error_code(errno, std::generic_category());
  }
  std::error_code ignored;
  fs::remove(partial, ignored);
}

void WriteRecord(const fs::path& path, const InstalledRecord& record, std::error_code& error) {
  std::string text;
  for (const auto& [name, hash] : record) {
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    text += std::string(digits) + " " + name + "\n";
  }
  PutInPlace(path, text, true, error);
}

}  // namespace

void PutShippedFiles(const fs::path& shipped, const fs::path& programDir,
                     const std::function<bool(std::string_view name)>& contentChecked, std::error_code& error) {
  const fs::path recordPath = programDir / kInstalledRecordName;
  InstalledRecord record = ReadRecord(recordPath);
  const InstalledRecord before = record;
  const std::map<std::string, std::string> present = NamesByFoldedCase(programDir, error);
  if (error) return;
  for (const fs::directory_entry& entry : fs::directory_iterator(shipped, error)) {
    if (error) return;
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    std::string shippedBytes;
    if (!ReadWhole(entry.path(), shippedBytes)) {
      error = std::make_error_code(std::errc::io_error);
      return;
    }
    const bool checked = contentChecked(name);
    const std::uint64_t shippedHash = ContentHash(shippedBytes);
    fs::path own = programDir / name;
    if (!Exists(own)) {
      const auto spelling = present.find(Folded(name));
      if (spelling == present.end()) {
        PutInPlace(own, shippedBytes, false, error);
        if (error) return;
        if (checked) record[name] = shippedHash;
        continue;
      }
      own = programDir / spelling->second;
    }
    if (!checked) continue;
    std::string ownBytes;
    if (!ReadWhole(own, ownBytes)) continue;  // what cannot be read is not known to be ours
    if (ownBytes == shippedBytes) {
      record[name] = shippedHash;
      continue;
    }
    const auto installed = record.find(name);
    if (installed == record.end() || installed->second != ContentHash(ownBytes)) continue;  // the user's
    PutInPlace(own, shippedBytes, true, error);
    if (error) return;
    installed->second = shippedHash;
  }
  if (record != before) WriteRecord(recordPath, record, error);
}

}  // namespace dos
