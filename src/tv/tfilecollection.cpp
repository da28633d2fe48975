/*
 * Reads one directory into a sorted list of records. readDirectory empties the collection, splits
 * the path into directory and wildcard, and inserts the entries one by one, while compare settles
 * where each belongs. Reading stops at the limit, and the parent entry is added last, only after a
 * complete read.
 */
#include "tv/tfilecollection.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "dos/dos_files.h"
#include "text/cp437.h"
#include "tv/file_names.h"

namespace {

// Sort group: 0 for files, 1 for directories, 2 for the parent, so a file B.TXT precedes a
// directory A.
int rank(const TSearchRec& r) {
  if (r.name == "..") return 2;
  return r.directory ? 1 : 0;
}

int compareBytes(const std::string& a, const std::string& b) {
  const int c = std::string_view(a).compare(b);  // char_traits<char> compares as unsigned char
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

int TFileCollection::compare(const TSearchRec& a, const TSearchRec& b) const {
  if (rank(a) != rank(b)) return rank(a) < rank(b) ? -1 : 1;
  return compareBytes(a.name, b.name);
}

bool TFileCollection::readDirectory(std::string_view wildcardPath, int maxFiles) {
  namespace fs = std::filesystem;
  freeAll();
  std::string directory;
  std::string wildcard;
  splitFileName(wildcardPath, directory, wildcard);
  const std::string hostDir = directory.empty() ? std::string(".") : dos::HostPath(directory);

  std::error_code error;
  bool complete = true;
  // The limit also counts "..": with maxFiles entries already in, adding it makes the result
  // false.
  auto add = [&](TSearchRec rec) {
    if (count() >= maxFiles) {
      complete = false;
      return;
    }
    insert(std::make_unique<TSearchRec>(std::move(rec)));
  };
  // The error_code overloads do not throw: a directory that cannot be opened just ends the loop,
  // and complete stays true.
  for (fs::directory_iterator it(hostDir.empty() ? "/" : hostDir, error), end; !error && it != end && complete;
       it.increment(error)) {
    const std::string name = cp437::fromUtf8(it->path().filename().string());
    if (name.empty() || name[0] == '.') continue;
    std::error_code statError;
    const bool isDir = it->is_directory(statError);
    if (!isDir && !wildcardMatch(wildcard, name)) continue;
    TSearchRec rec;
    rec.name = name;
    rec.directory = isDir;
    if (!isDir) rec.size = it->file_size(statError);
    const auto written = it->last_write_time(statError);
    // Without a readable time the field stays 0, which TFileInfoPane shows as no date.
    if (!statError) {
      rec.time = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
    }
    add(std::move(rec));
  }
  const fs::path absolute = fs::absolute(hostDir.empty() ? "/" : hostDir, error);
  if (complete && absolute.lexically_normal() != absolute.root_path()) {
    TSearchRec up;
    up.name = "..";
    up.directory = true;
    add(std::move(up));
  }
  return complete;
}
