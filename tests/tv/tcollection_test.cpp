/*
 * Exercises the owning pointer collections through their public calls: growth, indexed editing,
 * searching and the sorted variants. Items go in as unique_ptr and are looked at afterwards
 * through raw pointers, so the collection is their owner and a raw pointer lasts only as long as
 * its item stays inside. Destruction is made visible by items that bump a shared counter. The
 * later tests move on to sorting, where insert picks the place by key and a duplicate is either
 * refused or kept behind its equals.
 */
#include "tv/tcollection.h"
#include "tv/tsortedcollection.h"
#include "tv/tstringcollection.h"

#include <gtest/gtest.h>

#include <ostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts its destructions, so that freeing can be seen.
struct Tracked {
  // The counter belongs to the test, not to the item. It must be declared before the collection,
  // so that items destroyed along with the collection still write to a living int.
  Tracked(int v, int* destroyed) : value(v), destroyedCount(destroyed) {}
  ~Tracked() { ++*destroyedCount; }
  int value;
  int* destroyedCount;
};

std::vector<std::string> texts(const TCollection<std::string>& c) {
  std::vector<std::string> out;
  c.forEach([&](std::string& s) { out.push_back(s); });
  return out;
}

TEST(TCollection, GrowsByDeltaFromTheGivenLimit) {
  TCollection<int> c(5, 5);
  EXPECT_EQ(c.limit(), 5);
  // The sixth insert finds 5 of 5 places taken, so the limit grows by the delta to 10.
  for (int i = 0; i < 6; ++i) c.insert(std::make_unique<int>(i));
  EXPECT_EQ(c.count(), 6);
  EXPECT_EQ(c.limit(), 10);
  EXPECT_EQ(*c.at(5), 5);
}

TEST(TCollection, GrowsAsFarAsMemoryGoes) {
  TCollection<int> c(5, 5);
  for (int i = 0; i < 100000; ++i) c.insert(std::make_unique<int>(i));
  EXPECT_EQ(c.count(), 100000);
  // Growing in fives from 5, the limit meets 100000 exactly, so it equals the count here. With
  // another delta it could stand above the count.
  EXPECT_EQ(c.limit(), 100000);
  EXPECT_EQ(*c.at(99999), 99999);
}

TEST(TCollection, WithoutDeltaAFullCollectionRefuses) {
  TCollection<int> c(2, 0);
  c.insert(std::make_unique<int>(1));
  c.insert(std::make_unique<int>(2));
  // A delta of 0 leaves the limit at 2, so the third item has nowhere to go and the count must
  // stay as it was.
  EXPECT_THROW(c.insert(std::make_unique<int>(3)), TCollectionError);
  EXPECT_EQ(c.count(), 2);
}

TEST(TCollection, InsertPutRemoveAndFreeByIndex) {
  int destroyed = 0;
  TCollection<Tracked> c(4, 4);
  for (int i = 0; i < 3; ++i) c.insert(std::make_unique<Tracked>(i, &destroyed));
  c.atInsert(0, std::make_unique<Tracked>(10, &destroyed));  // 10 0 1 2
  EXPECT_EQ(c.at(0)->value, 10);
  EXPECT_EQ(c.at(1)->value, 0);

  c.atPut(1, std::make_unique<Tracked>(20, &destroyed));  // 10 20 1 2, the 0 destroyed
  EXPECT_EQ(destroyed, 1);

  std::unique_ptr<Tracked> taken = c.atRemove(0);  // 20 1 2, 10 in our hands
  EXPECT_EQ(taken->value, 10);
  EXPECT_EQ(destroyed, 1);

  c.atFree(0);  // 1 2
  EXPECT_EQ(destroyed, 2);
  Tracked* two = c.at(1);
  EXPECT_EQ(c.indexOf(two), 1);
  // The first call destroys the item, so the second passes a pointer to something already gone.
  // False and the unchanged counter show that nothing is freed twice.
  EXPECT_TRUE(c.free(two));
  EXPECT_FALSE(c.free(two));
  EXPECT_EQ(destroyed, 3);
  EXPECT_EQ(c.count(), 1);

  // Five items were made. Three are already destroyed and one is held by `taken`, so this destroys
  // just the item with value 1 and the counter ends at 4.
  c.freeAll();
  EXPECT_EQ(destroyed, 4);
  EXPECT_EQ(c.count(), 0);
}

TEST(TCollection, BadIndexesAreReportedNotUndefined) {
  TCollection<int> c(2, 2);
  c.insert(std::make_unique<int>(7));
  EXPECT_THROW(c.at(1), TCollectionError);
  EXPECT_THROW(c.at(-1), TCollectionError);
  EXPECT_THROW(c.atRemove(1), TCollectionError);
  // With one item inside, atPut needs an index that exists, while atInsert also takes the index
  // equal to the count, which appends. Hence atInsert(1) below succeeds and atInsert(3) does not.
  EXPECT_THROW(c.atPut(2, std::make_unique<int>(1)), TCollectionError);
  EXPECT_THROW(c.atInsert(3, std::make_unique<int>(1)), TCollectionError);
  EXPECT_NO_THROW(c.atInsert(1, std::make_unique<int>(8)));
  try {
    c.at(5);
  } catch (const TCollectionError& e) {
    EXPECT_NE(std::string(e.what()).find("index 5"), std::string::npos) << e.what();
  }
}

TEST(TCollection, FirstThatAndLastThat) {
  TCollection<int> c(4, 4);
  for (int v : {3, 8, 5, 8}) c.insert(std::make_unique<int>(v));
  // The results are compared as pointers, so the two equal 8s at indexes 1 and 3 can be told apart
  // by the direction of the search.
  EXPECT_EQ(c.firstThat([](const int& v) { return v > 4; }), c.at(1));
  EXPECT_EQ(c.lastThat([](const int& v) { return v == 8; }), c.at(3));
  EXPECT_EQ(c.firstThat([](const int& v) { return v > 100; }), nullptr);
}

struct StringCase {
  std::vector<std::string> inserted;
  std::vector<std::string> expected;
};

void PrintTo(const StringCase& c, std::ostream* os) { *os << c.inserted.size() << " texts"; }

class TStringCollectionTest : public ::testing::TestWithParam<StringCase> {};

TEST_P(TStringCollectionTest, SortsByBytesAndRefusesDuplicates) {
  TStringCollection c(5, 5);
  for (const auto& s : GetParam().inserted) c.insert(std::make_unique<std::string>(s));
  EXPECT_EQ(texts(c), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TStringCollectionTest,
    ::testing::Values(StringCase{{"014", "002", "100"}, {"002", "014", "100"}},
                      StringCase{{"b", "a", "b", "a"}, {"a", "b"}},
                      // Upper case before lower case, CP437 letters (0x81 = u umlaut) after both.
                      StringCase{{"\x81" "ber", "zahl", "Zahl"}, {"Zahl", "zahl", "\x81" "ber"}},
                      StringCase{{"ab", "a", ""}, {"", "a", "ab"}}, StringCase{{}, {}}));

TEST(TStringCollection, SearchFindsTheIndexOrThePlace) {
  TStringCollection c(5, 5);
  for (const char* s : {"010", "020", "030"}) c.insert(std::make_unique<std::string>(s));
  int index = -1;
  EXPECT_TRUE(c.search("020", index));
  EXPECT_EQ(index, 1);
  // On a miss the index is the place where the key would go: "025" belongs between "020" at 1 and
  // "030" at 2, which gives 2.
  EXPECT_FALSE(c.search("025", index));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(c.insert(std::make_unique<std::string>("020")), -1);
  EXPECT_EQ(c.count(), 3);
  EXPECT_EQ(c.indexOf(c.at(2)), 2);
  std::string outsider = "020";
  // indexOf looks for the very object, not for equal text: this string matches item 1 but is not
  // in the collection.
  EXPECT_EQ(c.indexOf(&outsider), -1);
}

// Sorted by a key inside the item, with duplicates admitted in insertion order.
struct Entry {
  int key;
  std::string name;
};
class EntryCollection : public TSortedCollection<Entry, int> {
 public:
  EntryCollection() : TSortedCollection<Entry, int>(4, 4) { duplicates = true; }
  // Comparing instead of subtracting keeps the sign right even for keys so far apart that a
  // difference would overflow.
  int compare(const int& a, const int& b) const override { return a < b ? -1 : a > b ? 1 : 0; }
  // The key is returned by reference, so it has to live in the item itself; a computed temporary
  // would dangle.
  const int& keyOf(const Entry& e) const override { return e.key; }
};

TEST(TSortedCollection, DuplicatesKeepTheirInsertionOrder) {
  EntryCollection c;
  c.insert(std::make_unique<Entry>(Entry{2, "first two"}));
  c.insert(std::make_unique<Entry>(Entry{1, "one"}));
  c.insert(std::make_unique<Entry>(Entry{2, "second two"}));
  ASSERT_EQ(c.count(), 3);
  EXPECT_EQ(c.at(0)->name, "one");
  EXPECT_EQ(c.at(1)->name, "first two");
  EXPECT_EQ(c.at(2)->name, "second two");
  // Both entries with key 2 compare equal, so finding index 2 means going on past the first match
  // to the object asked for. search below, given only the key, reports the first of them.
  EXPECT_EQ(c.indexOf(c.at(2)), 2);
  int index = -1;
  EXPECT_TRUE(c.search(2, index));
  EXPECT_EQ(index, 1);
}

}  // namespace
