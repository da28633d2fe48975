#pragma once
// TStringCollection: CP437 texts sorted by byte value (so German letters above 0x7F sort after
// "z", as on the PC); a text that is already there is refused.

#include <string>

#include "tv/tsortedcollection.h"

class TStringCollection : public TSortedCollection<std::string> {
 public:
  TStringCollection(int limit, int delta) : TSortedCollection<std::string>(limit, delta) {}

  int compare(const std::string& key1, const std::string& key2) const override;
  const std::string& keyOf(const std::string& item) const override { return item; }
};
