// The start picture's reader: the files it is made for decode to exactly their pixels and
// colours; files that break its rules decode as far as they go, never outside a buffer.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "gif_writer.h"
#include "pc/vga.h"
#include "program_test_support.h"
#include "splash/load_gif_picture.h"
#include "splash/splash_buffer.h"
#include "splash/splash_palette.h"

namespace {

using program_test::ScratchDir;
using program_test::TracedMachine;
using program_test::WriteWholeFile;
using splashgen::Code;
using splashgen::Colours;
using splashgen::GifHeader;
using splashgen::ImageDescriptor;
using splashgen::LzwCodes;
using splashgen::PackCodes;
using splashgen::SubBlocks;

constexpr std::uint8_t kLocalTable = 0x80;
constexpr std::uint8_t kInterlaced = 0x40;

// 64000 pixels with long runs and short noise, so that strings of every length and full tables
// with their clear codes occur.
std::vector<std::uint8_t> testPixels() {
  std::vector<std::uint8_t> pixels(kSplashPixels);
  std::uint32_t noise = 12345;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    noise = noise * 1103515245 + 12345;
    const std::size_t row = i / kSplashWidth, column = i % kSplashWidth;
    pixels[i] = row < 100 ? static_cast<std::uint8_t>(column / 40 + row / 25) : static_cast<std::uint8_t>(noise >> 24);
  }
  return pixels;
}

Colours testColours(int seed) {
  Colours colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<std::uint8_t>(i * 7 + seed);
  return colours;
}

std::string imageData(const std::vector<Code>& codes) {
  return std::string(1, '\x08') + SubBlocks(PackCodes(codes));
}

// A graphic control extension, a comment in three sub-blocks and an application extension.
std::string extensions() {
  return std::string("\x21\xF9\x04\x01\x0A\x00\x05\x00", 8) + "\x21\xFE" + SubBlocks(std::string(300, 'c') + "x") +
         "\x21\xFF" + SubBlocks("NETSCAPE2.0");
}

class GifPictureTest : public testing::Test {
 protected:
  void SetUp() override { AllocateSplashBuffer(); }

  std::size_t load(const std::string& bytes, const std::string& name = "picture.gif") {
    WriteWholeFile(dir_.file(name), bytes);
    return LoadGifPicture(dir_.file(name));
  }
  static std::vector<std::uint8_t> shown() { return {SplashBuffer->begin(), SplashBuffer->end()}; }
  static std::vector<std::uint8_t> vgaColours() {
    const auto& palette = pc::Machine::current()->find<pc::Vga>()->palette();
    return {palette.begin(), palette.end()};
  }
  static std::vector<std::uint8_t> sixBits(const Colours& colours) {
    std::vector<std::uint8_t> out;
    for (std::uint8_t c : colours) out.push_back(c / 4);
    return out;
  }

  ScratchDir dir_;
  TracedMachine machine_;
};

TEST_F(GifPictureTest, PicturesOfTheReadersKindDecodeToTheirPixelsAndColours) {
  const std::vector<std::uint8_t> pixels = testPixels();
  const Colours global = testColours(1), local = testColours(2);
  const std::string data = imageData(LzwCodes(pixels)) + ";";
  struct Case {
    const char* what;
    std::string file;
    const Colours& colours;
  };
  const Case cases[] = {
      {"GIF87a, global table only", GifHeader(320, 200, global) + ImageDescriptor(320, 200) + data, global},
      {"GIF89a with extensions of several sub-blocks",
       GifHeader(320, 200, global, "GIF89a") + extensions() + ImageDescriptor(320, 200) + data, global},
      {"a local table replaces the global one",
       GifHeader(320, 200, global) + ImageDescriptor(320, 200, kLocalTable | 7) +
           std::string(reinterpret_cast<const char*>(local.data()), local.size()) + data,
       local},
      {"interlaced rows are shown as stored", GifHeader(320, 200, global) + ImageDescriptor(320, 200, kInterlaced) + data,
       global},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(load(c.file), kSplashPixels);
    EXPECT_TRUE(shown() == pixels);
    EXPECT_EQ(std::vector<std::uint8_t>(SplashPalette.begin(), SplashPalette.end()), sixBits(c.colours));
    EXPECT_EQ(vgaColours(), sixBits(c.colours));
  }
}

TEST_F(GifPictureTest, ColourBytesLoseTheirTwoLowBits) {
  Colours colours{};
  colours[0] = 255;
  colours[1] = 128;
  colours[2] = 3;
  load(GifHeader(320, 200, colours) + ImageDescriptor(320, 200) + imageData(LzwCodes({0})) + ";");
  EXPECT_EQ(SplashPalette[0], 63);
  EXPECT_EQ(SplashPalette[1], 32);
  EXPECT_EQ(SplashPalette[2], 0);
}

// Codes of roots only, each as wide as the reader must take it: 9 bits until entry 511 has been
// made (after the 255th code), then 10 until 1023, 11 until 2047, then 12.
TEST_F(GifPictureTest, CodeWidthGrowsRightAfterEntries511And1023And2047) {
  std::vector<Code> codes{{256, 9}};
  std::vector<std::uint8_t> expected;
  for (int k = 1; k <= 2400; ++k) {
    const int width = k <= 255 ? 9 : k <= 767 ? 10 : k <= 1791 ? 11 : 12;
    const auto root = static_cast<std::uint8_t>((k * 37) % 256);
    codes.push_back({root, width});
    expected.push_back(root);
  }
  codes.push_back({257, 12});
  EXPECT_EQ(load(GifHeader(320, 200, Colours{}) + ImageDescriptor(320, 200) + imageData(codes) + ";"), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), SplashBuffer->begin()));
}

TEST_F(GifPictureTest, ANameWithoutADotGetsGifAndADotAnywhereKeepsTheName) {
  const std::string picture = GifHeader(320, 200, testColours(3)) + ImageDescriptor(320, 200) +
                              imageData(LzwCodes(std::vector<std::uint8_t>(10, 9))) + ";";
  WriteWholeFile(dir_.file("drum322.gif"), picture);
  EXPECT_EQ(LoadGifPicture(dir_.file("drum322")), 10u);
  std::filesystem::create_directory(dir_.path() / "pics.d");
  WriteWholeFile(dir_.file("pics.d/drum"), picture);
  EXPECT_EQ(LoadGifPicture(dir_.file("pics.d/drum")), 10u);
}

TEST_F(GifPictureTest, TheRestOfAShortPictureIsTheDarkestColour) {
  Colours colours{};
  std::fill(colours.begin(), colours.end(), 200);
  colours[3 * 5] = colours[3 * 5 + 1] = colours[3 * 5 + 2] = 0;  // entry 5 is black
  load(GifHeader(320, 200, colours) + ImageDescriptor(320, 200) + imageData(LzwCodes(std::vector<std::uint8_t>(100, 1))) +
       ";");
  EXPECT_EQ((*SplashBuffer)[99], 1);
  EXPECT_TRUE(std::all_of(SplashBuffer->begin() + 100, SplashBuffer->end(), [](std::uint8_t p) { return p == 5; }));
}

TEST_F(GifPictureTest, APictureThatCannotBeOpenedEndsTheProgramWithCode1) {
  EXPECT_EXIT(LoadGifPicture(dir_.file("missing.gif")), testing::ExitedWithCode(1), "");
}

// The files the reader is not made for, each decoded to what makes sense of it. Every file of
// the corpus directory, these and any added later, is read without a fault or a hang.
TEST_F(GifPictureTest, FilesOfTheCorpusDecodeAsFarAsTheyGo) {
  constexpr std::size_t kAny = ~std::size_t{0};  // garbage in, some pixels out
  struct Case {
    const char* file;
    std::size_t decoded;
  };
  const Case known[] = {
      {"more_than_64000_pixels.gif", 64000},  // the buffer full, the rest left unread
      {"minimum_code_size_4.gif", kAny},
      {"short_colour_table.gif", kAny},
      {"no_colour_table.gif", kAny},
      {"no_end_code.gif", 5000},  // up to the block terminator
      {"cut_in_the_middle.gif", kAny},
      {"full_table_without_clear.gif", 64000},  // the full table's codes still decode
      {"clear_then_clear.gif", 3},
      {"clear_then_end.gif", 0},
      {"codes_beyond_the_table.gif", 6},
      {"loop_in_the_table.gif", 10},                        // up to the code whose string loops
      {"expansion_deeper_than_the_stack.gif", 1791 + 2 + 851 * 3},  // up to the deep code
      {"empty.gif", 0},
      {"extension_without_end.gif", 0},
  };
  for (const Case& c : known) {
    SCOPED_TRACE(c.file);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(KLOPF_GIF_CORPUS) / c.file));
  }
  for (const auto& entry : std::filesystem::directory_iterator(KLOPF_GIF_CORPUS)) {
    if (entry.path().extension() != ".gif") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::size_t decoded = LoadGifPicture(entry.path().string());
    EXPECT_LE(decoded, kSplashPixels);
    for (const Case& c : known) {
      if (entry.path().filename() == c.file && c.decoded != kAny) {
        EXPECT_EQ(decoded, c.decoded);
      }
    }
  }
}

}  // namespace
