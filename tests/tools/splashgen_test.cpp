// The start picture maker: it draws the shipped picture anew, byte for byte.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_path.h"

namespace {

// A file that cannot be opened comes back as an empty string, not an error, so callers must check
// for that.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(SplashgenTest, DrawsTheShippedPictureByteForByte) {
  const std::string out = testing_support::uniqueTempPath("drum322.gif");
  ASSERT_EQ(std::system((std::string(SPLASHGEN_BINARY) + " " + out).c_str()), 0);
  const std::string made = readFile(out);
  // Removed before the checks, so a failed comparison leaves no temporary file behind.
  std::remove(out.c_str());
  const std::string shipped = readFile(std::string(KLOPF_DATA_DIR) + "/drum322.gif");
  ASSERT_FALSE(shipped.empty());
  EXPECT_EQ(made.substr(0, 6), "GIF87a");
  // Compared as a bool, so a mismatch prints this message instead of both binary pictures.
  EXPECT_TRUE(made == shipped) << "klopf-splashgen no longer draws data/drum322.gif";
}

}  // namespace
