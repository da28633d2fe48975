#pragma once
// TSortedCollection: a collection kept in the order of compare() over the items' keys.
// search() finds a key by binary search; insert() puts an item at its place and, unless
// `duplicates` is set, refuses (and destroys) an item whose key is already there. With
// duplicates an item goes after the equal ones, so equal keys keep the order of insertion.

#include <memory>
#include <utility>

#include "tv/tcollection.h"

template <class T, class Key = T>
class TSortedCollection : public TCollection<T> {
 public:
  TSortedCollection(int limit, int delta) : TCollection<T>(limit, delta) {}

  bool duplicates = false;

  // Negative, 0 or positive as key1 sorts before, with or after key2.
  virtual int compare(const Key& key1, const Key& key2) const = 0;
  virtual const Key& keyOf(const T& item) const = 0;

  // True when the key is there; `index` is the first item with that key, or where it would go.
  bool search(const Key& key, int& index) const {
    int low = 0;
    int high = this->count();
    bool found = false;
    while (low < high) {
      const int middle = (low + high) / 2;
      const int c = compare(keyOf(*this->at(middle)), key);
      if (c < 0) {
        low = middle + 1;
      } else {
        if (c == 0) found = true;
        high = middle;
      }
    }
    index = low;
    return found;
  }

  int insert(std::unique_ptr<T> item) override {
    int index = 0;
    if (search(keyOf(*item), index)) {
      if (!duplicates) return -1;
      while (index < this->count() && compare(keyOf(*this->at(index)), keyOf(*item)) == 0) ++index;
    }
    this->atInsert(index, std::move(item));
    return index;
  }

  int indexOf(const T* item) const override {
    if (item == nullptr) return -1;
    int index = 0;
    if (!search(keyOf(*item), index)) return -1;
    for (; index < this->count() && compare(keyOf(*this->at(index)), keyOf(*item)) == 0; ++index) {
      if (this->at(index) == item) return index;
    }
    return -1;
  }
};
