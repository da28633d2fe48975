#pragma once
// TFileCollection: the entries of a directory as the file dialog lists them: files first,
// then the subdirectories, then ".." last; each group in byte order of the names.

#include <cstdint>
#include <ctime>
#include <string>

#include "tv/tsortedcollection.h"

// The most entries a file list reads from one directory: a list to choose from by eye, kept in
// sorted order entry by entry; a directory with more says "Too many files.".
inline constexpr int kMaxFileListEntries = 16380;

// One directory entry: its name (CP437), whether it is a directory, its size and time.
struct TSearchRec {
  std::string name;
  bool directory = false;
  std::uint64_t size = 0;
  std::time_t time = 0;
};

class TFileCollection : public TSortedCollection<TSearchRec> {
 public:
  TFileCollection() : TSortedCollection<TSearchRec>(10, 10) {}

  int compare(const TSearchRec& a, const TSearchRec& b) const override;
  const TSearchRec& keyOf(const TSearchRec& item) const override { return item; }

  // Reads the directory of the DOS-style path `wildcardPath` ("DIR/*.TKT"): the files whose
  // names match its last part and every subdirectory, with ".." below the root; hidden
  // (dot) entries are left out. False when more than `maxFiles` entries matched: the
  // collection then holds the first ones read.
  bool readDirectory(std::string_view wildcardPath, int maxFiles = kMaxFileListEntries);
};
