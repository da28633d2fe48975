#pragma once
// TCollection: an indexed list of owned items that grows as needed. It starts with room for
// `limit` items and grows by `delta` when full, as far as memory goes; with a delta of 0 a full
// collection refuses more items. Items are held by unique_ptr: removing one with atRemove
// hands it back to the caller, the free family destroys it. A bad index or a refused item
// throws TCollectionError naming the operation and the index.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class TCollectionError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

template <class T>
class TCollection {
 public:
  TCollection(int limit, int delta) : delta_(delta) { setLimit(limit); }
  virtual ~TCollection() = default;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  int count() const { return static_cast<int>(items_.size()); }
  int limit() const { return limit_; }
  int delta() const { return delta_; }

  T* at(int index) const {
    checkIndex(index, count(), "at");
    return items_[static_cast<std::size_t>(index)].get();
  }

  // Index of exactly this item, or -1.
  virtual int indexOf(const T* item) const {
    for (int i = 0; i < count(); ++i) {
      if (items_[static_cast<std::size_t>(i)].get() == item) return i;
    }
    return -1;
  }

  // Inserts before `index` (count() appends).
  void atInsert(int index, std::unique_ptr<T> item) {
    checkIndex(index, count() + 1, "atInsert");
    if (count() == limit_) {
      if (delta_ <= 0) fail("atInsert", index, "collection full");
      setLimit(limit_ + delta_);
    }
    items_.insert(items_.begin() + index, std::move(item));
  }

  // Puts the item in place of the one at `index`, which is destroyed.
  void atPut(int index, std::unique_ptr<T> item) {
    checkIndex(index, count(), "atPut");
    items_[static_cast<std::size_t>(index)] = std::move(item);
  }

  // Takes the item out of the collection and hands it to the caller.
  std::unique_ptr<T> atRemove(int index) {
    checkIndex(index, count(), "atRemove");
    auto item = std::move(items_[static_cast<std::size_t>(index)]);
    items_.erase(items_.begin() + index);
    return item;
  }

  // Takes the item out and destroys it.
  void atFree(int index) { atRemove(index).reset(); }

  // Adds the item in the collection's order (at the end of an unsorted one); the index it
  // got, or -1 when a sorted collection refused it (the item is then destroyed).
  virtual int insert(std::unique_ptr<T> item) {
    atInsert(count(), std::move(item));
    return count() - 1;
  }

  // Removes and destroys this item; false when it is not in the collection.
  bool free(const T* item) {
    const int i = indexOf(item);
    if (i < 0) return false;
    atFree(i);
    return true;
  }
  // Takes this item out and hands it back; empty when it is not in the collection.
  std::unique_ptr<T> remove(const T* item) {
    const int i = indexOf(item);
    if (i < 0) return nullptr;
    return atRemove(i);
  }
  void freeAll() { items_.clear(); }

  void forEach(const std::function<void(T&)>& action) const {
    for (const auto& item : items_) action(*item);
  }
  T* firstThat(const std::function<bool(const T&)>& test) const {
    for (const auto& item : items_) {
      if (test(*item)) return item.get();
    }
    return nullptr;
  }
  T* lastThat(const std::function<bool(const T&)>& test) const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
      if (test(**it)) return it->get();
    }
    return nullptr;
  }

  // Room for `limit` items (never less than the count).
  void setLimit(int limit) {
    limit_ = std::max(limit, count());
    // The storage at least doubles, so that growing by a small delta stays cheap for long lists.
    const std::size_t wanted = static_cast<std::size_t>(limit_);
    if (wanted > items_.capacity()) items_.reserve(std::max(wanted, 2 * items_.capacity()));
  }

 protected:
  static void checkIndex(int index, int end, const char* operation) {
    if (index < 0 || index >= end) fail(operation, index, "index out of range");
  }

 private:
  [[noreturn]] static void fail(const char* operation, int index, const char* what) {
    throw TCollectionError(std::string("TCollection::") + operation + ": " + what + " (index " +
                           std::to_string(index) + ")");
  }

  std::vector<std::unique_ptr<T>> items_;
  int limit_ = 0;
  int delta_ = 0;
};
