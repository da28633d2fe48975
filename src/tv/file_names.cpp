/*
 * Takes DOS-style names apart, completes and checks them, and matches them against wildcards. The
 * text functions work on the CP437 bytes alone; only currentDirectory and isDirectory ask the
 * host. validFileName joins both sides: it splits the name, checks the last part, then looks up
 * the directory.
 */
#include "tv/file_names.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "dos/dos_files.h"
#include "text/cp437.h"

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Only the latest star is remembered. On a mismatch it takes one more character and matching
// resumes behind it: "*ab" on "aab" fails at the second "a", then succeeds with the star holding
// one "a".
bool matchFrom(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starP = std::string_view::npos;
  std::size_t starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || upper(pattern[p]) == upper(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

bool isWild(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

bool wildcardMatch(std::string_view pattern, std::string_view name) {
  // "*.*" matches names without an extension too, as on DOS.
  if (pattern == "*.*") return true;
  return matchFrom(pattern, name);
}

std::string currentDirectory() {
  std::error_code error;
  std::string dir = cp437::fromUtf8(std::filesystem::current_path(error).string());
  // If the query fails, the empty text becomes "/".
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// "..\x.tkt" in "/A/B/" gives the parts A and x.tkt, hence "/A/X.TKT". A ".." at the root is
// dropped, and a trailing separator is kept as "/".
std::string fexpand(std::string_view name, std::string_view directory) {
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
  std::string whole;
  if (name.empty() || !isSeparator(name.front())) whole = directory;
  whole += name;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= whole.size()) {
    std::size_t end = start;
    while (end < whole.size() && !isSeparator(whole[end])) ++end;
    std::string part = whole.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string full;
  for (const auto& part : parts) full += "/" + part;
  if (full.empty() || (!whole.empty() && isSeparator(whole.back()))) full += '/';
  for (char& c : full) c = upper(c);
  return full;
}

void splitFileName(std::string_view name, std::string& directory, std::string& fileName) {
  std::size_t cut = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // A drive colon also ends the directory: "C:X" splits into "C:" and "X".
    if (isSeparator(name[i]) || (i == 1 && name[i] == ':')) cut = i + 1;
  }
  directory = std::string(name.substr(0, cut));
  fileName = std::string(name.substr(cut));
}

bool isDirectory(std::string_view name) {
  // An empty name means the current directory, so validFileName accepts names without a directory
  // part.
  const std::string path = name.empty() ? std::string(".") : dos::HostPath(name);
  struct stat info {};
  return ::stat(path.empty() ? "/" : path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool validFileName(std::string_view name) {
  std::string directory;
  std::string fileName;
  splitFileName(name, directory, fileName);
  if (fileName.empty() || fileName == "." || fileName == "..") return false;
  for (char c : fileName) {
    // The cast keeps CP437 letters above 127 from counting as negative and being refused.
    if (static_cast<unsigned char>(c) < 32 || std::string_view(";,=+<>|\"[] *?:").find(c) != std::string_view::npos) {
      return false;
    }
  }
  return isDirectory(directory);
}
