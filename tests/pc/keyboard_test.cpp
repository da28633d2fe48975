// The BIOS keyboard buffer: 15 keys for the program's own stuffing, and the terminal's keys that
// come faster than the program reads them kept in order behind it.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/keyboard.h"

namespace {

std::vector<std::uint16_t> readAll(pc::Keyboard& keyboard) {
  std::vector<std::uint16_t> keys;
  while (auto key = keyboard.pop()) keys.push_back(*key);
  return keys;
}

TEST(KeyboardTest, TheBufferTakesFifteenKeysAndTheTerminalsKeysWaitBehindItInOrder) {
  struct Case {
    const char* what;
    std::size_t typed;     // keys from the terminal, 1, 2, 3 ...
    std::size_t accepted;  // how many of them the program reads
  };
  const Case cases[] = {
      {"a few keys", 3, 3},
      {"a full buffer", pc::Keyboard::kCapacity, pc::Keyboard::kCapacity},
      {"a pasted file name of 120 characters", 120, 120},
      {"more than the type-ahead holds", 400, pc::Keyboard::kCapacity + pc::Keyboard::kTypeAheadCapacity},
  };
  for (const Case& c : cases) {
    pc::Keyboard keyboard;
    std::size_t refused = 0;
    for (std::size_t k = 1; k <= c.typed; ++k) refused += keyboard.type(static_cast<std::uint16_t>(k)) ? 0 : 1;
    EXPECT_EQ(refused, c.typed - c.accepted) << c.what;
    const std::vector<std::uint16_t> keys = readAll(keyboard);
    ASSERT_EQ(keys.size(), c.accepted) << c.what;
    for (std::size_t k = 0; k < keys.size(); ++k) EXPECT_EQ(keys[k], k + 1) << c.what;
  }
}

TEST(KeyboardTest, StuffingAFullBufferIsRefusedAndAKeyReadMakesRoom) {
  pc::Keyboard keyboard;
  for (std::uint16_t k = 1; k <= pc::Keyboard::kCapacity; ++k) EXPECT_TRUE(keyboard.push(k));
  EXPECT_FALSE(keyboard.push(99));
  EXPECT_EQ(keyboard.pop(), std::uint16_t{1});
  EXPECT_TRUE(keyboard.push(16));
  EXPECT_EQ(readAll(keyboard).size(), pc::Keyboard::kCapacity);
}

}  // namespace
