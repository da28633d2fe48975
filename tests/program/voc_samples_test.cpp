// VOC sample files and the premixed voices: the block table and its notices, the files that
// cannot be used, the rate of one's own sample, mixing, and the shipped samples.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/sound_dialog.h"
#include "common/start_settings_record.h"
#include "common/user_messages.h"
#include "dos/bios_video.h"
#include "text/cp437.h"
#include "program_test_support.h"
#include "sound/premixed_voices.h"
#include "sound/sound_mode.h"
#include "sound/voc_file.h"

namespace {

using program_test::ScratchDir;
using program_test::TracedMachine;
using Bytes = std::vector<std::uint8_t>;

// Low byte first, as VOC files store their numbers: 0x1129 becomes 29 11.
void Put16(Bytes& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A VOC header of version 1.10 with the given check word (the right one by default).
Bytes Header(int checkWord = 0x1129) {
  // The 19 letters and the Ctrl-Z make 20 bytes. With the three words below the header is 26 bytes
  // long, and that is also the first word's value: the offset of the first block.
  const std::string id = "Creative Voice File\x1A";
  Bytes out(id.begin(), id.end());
  Put16(out, 26);
  Put16(out, 0x010A);
  // The right check word is the inverted version plus 0x1234 in 16 bits: 0xFEF5 + 0x1234 =
  // 0x11129, which leaves 0x1129.
  Put16(out, static_cast<unsigned>(checkWord));
  return out;
}

// A block is its type, a length of three bytes with the low one first, and the body. The length
// counts the body alone: 802 bytes are written as 22 03 00.
void Block(Bytes& out, std::uint8_t type, const Bytes& body) {
  out.push_back(type);
  const auto length = static_cast<std::uint32_t>(body.size());
  out.push_back(static_cast<std::uint8_t>(length & 0xFF));
  out.push_back(static_cast<std::uint8_t>((length >> 8) & 0xFF));
  out.push_back(static_cast<std::uint8_t>(length >> 16));
  out.insert(out.end(), body.begin(), body.end());
}

// A sound block body: time constant, packing, then `count` samples counting up from `first`.
Bytes SoundBody(std::size_t count, std::uint8_t packing = 0, std::uint8_t timeConstant = 165, int first = 0) {
  Bytes body = {timeConstant, packing};
  // The cast makes the samples wrap after 255, so sample 256 is 0 again when first is 0.
  for (std::size_t i = 0; i < count; ++i) body.push_back(static_cast<std::uint8_t>(first + static_cast<int>(i)));
  return body;
}

// Every row ends in a newline, so a text that runs on into the next row cannot be found here as
// one piece.
std::string ScreenText() {
  std::string text;
  for (int row = 0; row < dos::kTextRows; ++row) {
    std::string line;
    for (int column = 0; column < dos::kTextColumns; ++column) {
      line.push_back(static_cast<char>(dos::TextVideoMemory()[2 * (row * dos::kTextColumns + column)]));
    }
    text += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
  }
  return text;
}

class VocSamplesTest : public testing::Test {
 protected:
  // The notice keeper holds a pointer to this fixture, and the current directory belongs to the
  // whole process. TearDown has to undo both before the fixture is destroyed.
  void SetUp() override {
    dos::SetVideoMode(3);
    ASSERT_EQ(::chdir(dir_.path().c_str()), 0);  // bare names, as the program uses them
    SetNoticeKeeper([this](std::string_view text) { kept_.emplace_back(text); });
  }
  void TearDown() override {
    SetNoticeKeeper(nullptr);
    ASSERT_EQ(::chdir(oldDir_.c_str()), 0);
  }

  // The added zero is the block type that ends a VOC file. Tests of cut files pass false, since
  // the extra byte would count as data. The bytes are taken by value, so the caller's copy stays
  // unchanged.
  void Write(const std::string& name, Bytes bytes, bool terminate = true) {
    if (terminate) bytes.push_back(0);
    program_test::WriteWholeFile(dir_.file(name), std::string(bytes.begin(), bytes.end()));
  }

  ScratchDir dir_;
  // Taken while the fixture is constructed, before SetUp changes the directory.
  std::string oldDir_ = std::filesystem::current_path().string();
  TracedMachine machine_;
  std::vector<std::string> kept_;  // the notices kept beyond the screen
};

// A row gives the file without its end block and what the reading makes of it. A notice in screen
// does not mean failure: every row here expects the file to be used.
struct VocCase {
  const char* what;
  Bytes file;
  std::uint16_t length;
  std::string screen;  // a text the reading writes on the screen, "" for none
};

TEST_F(VocSamplesTest, BlockTable) {
  std::vector<VocCase> cases;
  {
    Bytes f = Header();
    Block(f, 1, SoundBody(800));
    cases.push_back({"one sound block of 802 bytes", f, 800, ""});
  }
  {
    Bytes f = Header();
    // A voice holds 2501 samples, so the last 499 of these 3000 are dropped.
    Block(f, 1, SoundBody(3000));
    Block(f, 3, {0x10, 0x00, 0xA5});  // read after the cut-off block: the position rule skips its rest
    cases.push_back({"more than 2501 samples", f, 2501, "Unerlaubter Block in Voc ANZAHL TAKTE: 16"});
  }
  {
    Bytes f = Header();
    // E8 03 is 0x03E8, the 1000 in the notice; the third byte does not appear in it.
    Block(f, 3, {0xE8, 0x03, 0xA5});
    Block(f, 1, SoundBody(10));
    cases.push_back({"silence block", f, 10, "Unerlaubter Block in Voc ANZAHL TAKTE: 1000"});
  }
  {
    Bytes f = Header();
    // The notice shows the characters by their codes, one after the other: 65 and 66 give 6566.
    // The closing zero is not shown.
    Block(f, 5, {'A', 'B', 0});
    Block(f, 1, SoundBody(10));
    cases.push_back({"text block", f, 10, "Unerlaubter Block in Voc ASCII Text : 6566"});
  }
  {
    Bytes f = Header();
    Block(f, 6, {0x05, 0x00});
    Block(f, 1, SoundBody(10));
    cases.push_back({"repeat block", f, 10, "Unerlaubter Block in Voc ZÄHLER: 5"_cp437.data()});
  }
  {
    Bytes f = Header();
    Block(f, 2, SoundBody(3));
    Block(f, 4, {1, 0});
    Block(f, 7, {});
    // A type the reader has no use for is passed over by its length; a wrong step here would lose
    // the sound block that follows.
    Block(f, 9, {1, 2, 3});
    Block(f, 1, SoundBody(20));
    cases.push_back({"skipped blocks", f, 20, ""});
  }
  {
    Bytes f = Header();
    Block(f, 1, SoundBody(30));
    // The second block is shorter on purpose: samples 12 to 29 of the first must not remain behind
    // it.
    Block(f, 1, SoundBody(12));
    cases.push_back({"the last sound block counts", f, 12, ""});
  }
  {
    Bytes f = Header();
    // Time constant and packing alone take up the length of 2, so 2 - 2 = 0 samples remain.
    Block(f, 1, {165, 0});
    cases.push_back({"a sound block without samples", f, 0, ""});
  }
  {
    // A wrong check word gives a notice only, and the 40 samples are read all the same.
    Bytes f = Header(0x1234);
    Block(f, 1, SoundBody(40));
    cases.push_back({"a bad check word", f, 40, "Bei der Datei bad.voc handelt es sich nicht um ein Creative-Voice-File!"});
  }
  for (const VocCase& c : cases) {
    SCOPED_TRACE(c.what);
    dos::ClearScreen();
    kept_.clear();
    // The notice about the check word names the file, so that row needs the name that its expected
    // text contains.
    const std::string name = c.screen.find("bad.voc") != std::string::npos ? "bad.voc" : "case.voc";
    Write(name, c.file);
    // All rows read into the same voice, so samples left over from a longer row before would show
    // up.
    VoiceRecord& voice = Voice(0x30);
    EXPECT_EQ(ReadVocFile(voice, name), "");
    EXPECT_EQ(voice.Length, c.length);
    EXPECT_EQ(voice.TimeConstant, 165);
    const auto samples = voice.Samples();
    for (std::size_t i = 0; i < voice.Length; ++i) ASSERT_EQ(samples[i], static_cast<std::uint8_t>(i)) << i;
    // Everything behind the length must be 127, the value that adds nothing when voices are mixed.
    EXPECT_TRUE(std::all_of(samples.begin() + voice.Length, samples.end(), [](auto s) { return s == 127; }));
    if (c.screen.empty()) {
      // The text after << is evaluated only when the check fails, and then the list has a first
      // entry.
      EXPECT_TRUE(kept_.empty()) << kept_.front();
    } else {
      EXPECT_NE(ScreenText().find(c.screen), std::string::npos) << ScreenText();
      // The comparison of the whole list also shows that the notice was given exactly once.
      EXPECT_EQ(kept_, std::vector<std::string>{c.screen});
    }
  }
}

TEST_F(VocSamplesTest, SamplesCutByTheEndOfTheFile) {
  Bytes f = Header();
  Block(f, 1, SoundBody(600));
  // The block still announces 602 bytes, but only 500 samples are in the file. The length follows
  // what could be read, and that is no failure.
  f.resize(f.size() - 100);
  Write("short.voc", f, false);
  ReadVocFile(Voice(0x28), "short.voc");
  EXPECT_EQ(Voice(0x28).Length, 500);
}

// A file that cannot be used gives its failure and leaves the voice as it was.
TEST_F(VocSamplesTest, UnusableFilesGiveTheirFailureAndLeaveTheVoice) {
  Bytes packed = Header();
  // The second argument sets the packing byte to 1; anything packed is refused.
  Block(packed, 1, SoundBody(10, 1));
  Bytes header = Header();
  // Leaves just the identification text and cuts off all three header words.
  header.resize(20);
  Bytes cutBlock = Header();
  cutBlock.push_back(3);
  cutBlock.push_back(3);  // a silence block whose length bytes end early
  Bytes cutSound = Header();
  cutSound.push_back(1);
  for (int i = 0; i < 3; ++i) cutSound.push_back(10);  // no time constant after the length
  struct Case {
    const char* name;
    const Bytes* file;  // none: no such file
    std::string failure;
  } cases[] = {
      {"packed.voc", &packed, "Voc Datei ist gepackt"},
      {"missing.voc", nullptr, "Voice-Datei kann nicht geöffnet werden!"_cp437.data()},
      {"header.voc", &header, "Voice-Datei header.voc ist unvollständig!"_cp437.data()},
      {"cut.voc", &cutBlock, "Voice-Datei cut.voc ist unvollständig!"_cp437.data()},
      {"sound.voc", &cutSound, "Voice-Datei sound.voc ist unvollständig!"_cp437.data()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a pointer nothing is written, and that is the missing file of this table.
    if (c.file != nullptr) Write(c.name, *c.file, false);
    VoiceRecord& voice = Voice(0x30);
    // Three values that none of the files would give, so that a partial change of the voice is
    // noticed.
    voice.TimeConstant = 7;
    voice.Length = 3;
    voice.Samples()[0] = 42;
    EXPECT_EQ(ReadVocFile(voice, c.name), c.failure);
    EXPECT_EQ(voice.TimeConstant, 7);
    EXPECT_EQ(voice.Length, 3);
    EXPECT_EQ(voice.Samples()[0], 42);
  }
}

// The three files are read before any voice changes: a set with one file that cannot be used
// leaves every voice, the mixed ones too, as it was.
TEST_F(VocSamplesTest, ASetWithAnUnusableFileLeavesEveryVoice) {
  Bytes good = Header(), packed = Header();
  // Starts at 100 where the second set starts at 7, so samples taken over from the wrong set can
  // be told apart.
  Block(good, 1, SoundBody(300, 0, 165, 100));
  Block(packed, 1, SoundBody(10, 1));
  Write("good.voc", good);
  Write("packed.voc", packed);
  ASSERT_EQ(LoadVoices("good.voc", "good.voc", "good.voc"), "");
  std::vector<std::vector<std::uint8_t>> before;
  // The code of a mixture is the bitwise or of its parts: 0x28 | 0x21 is 0x29, and 0x30 | 0x28 |
  // 0x21 is 0x39. 0x20 is the empty voice.
  for (std::uint8_t code : {0x20, 0x21, 0x28, 0x29, 0x30, 0x31, 0x38, 0x39}) {
    // The samples are copied, because the voices themselves are global and would change along with
    // the comparison.
    before.emplace_back(Voice(code).Samples().begin(), Voice(code).Samples().end());
  }
  Bytes other = Header();
  Block(other, 1, SoundBody(50, 0, 165, 7));
  Write("other.voc", other);
  // The unusable file comes last, after two good ones have been read, so reading directly into the
  // voices would be noticed.
  EXPECT_EQ(LoadVoices("other.voc", "other.voc", "packed.voc"), "Voc Datei ist gepackt");
  std::size_t i = 0;
  for (std::uint8_t code : {0x20, 0x21, 0x28, 0x29, 0x30, 0x31, 0x38, 0x39}) {
    EXPECT_EQ(std::vector<std::uint8_t>(Voice(code).Samples().begin(), Voice(code).Samples().end()), before[i++])
        << int(code);
    // The empty voice is 50 samples long. A mixture is as long as its longest part, hence 300 for
    // the mixed ones too.
    EXPECT_EQ(Voice(code).Length, code == 0x20 ? 50 : 300) << int(code);
  }
}

// A sample of its own at another rate than the shipped samples' 10989 Hz plays, with a notice
// that is kept: mixed with the others it sounds wrong.
TEST_F(VocSamplesTest, ARateOtherThanTheShippedOneIsANoticeThatIsKept) {
  // The rate is 1000000 / (256 - time constant) without its fraction: 165 gives 1000000 / 91 =
  // 10989 Hz, 211 gives 1000000 / 45 = 22222 Hz and 131 gives 1000000 / 125 = 8000 Hz.
  struct Case {
    std::uint8_t timeConstant;
    std::string notice;  // "" for none
  } cases[] = {
      {165, ""},
      {211, "Die Datei rate.voc hat 22222 Hz statt 10989 Hz: ihre Mischungen mit den anderen Klängen klingen falsch!"_cp437.data()},
      {131, "Die Datei rate.voc hat 8000 Hz statt 10989 Hz: ihre Mischungen mit den anderen Klängen klingen falsch!"_cp437.data()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.timeConstant));
    kept_.clear();
    dos::ClearScreen();
    Bytes f = Header();
    Block(f, 1, SoundBody(100, 0, c.timeConstant));
    Write("rate.voc", f);
    // Another rate is not a failure: the result is empty and the voice takes the file's own time
    // constant.
    EXPECT_EQ(ReadVocFile(Voice(0x28), "rate.voc"), "");
    EXPECT_EQ(Voice(0x28).TimeConstant, c.timeConstant);
    EXPECT_EQ(Voice(0x28).Length, 100);
    if (c.notice.empty()) {
      EXPECT_TRUE(kept_.empty()) << kept_.front();
    } else {
      EXPECT_EQ(kept_, std::vector<std::string>{c.notice});
      // The notice is longer than a screen row, and ScreenText puts a newline at the row's end, so
      // only the first 60 characters can be looked for.
      EXPECT_NE(ScreenText().find(c.notice.substr(0, 60)), std::string::npos) << ScreenText();
    }
  }
}

// Without a keeper of its own the program keeps a notice on the standard error output, which
// the terminal session keeps in klopf.log and shows after the end.
TEST_F(VocSamplesTest, ANoticeIsKeptOnTheStandardErrorOutputByDefault) {
  // Removes the keeper that SetUp installed, which brings back the default output.
  SetNoticeKeeper(nullptr);
  Bytes f = Header(0x1234);
  Block(f, 1, SoundBody(40));
  Write("Bass.voc", f);
  // Must come before the reading, since only what is written from here on is captured.
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadVocFile(Voice(0x30), "Bass.voc"), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "klopf: Bei der Datei Bass.voc handelt es sich nicht um ein Creative-Voice-File!\n");
}

using VocSamplesDeathTest = VocSamplesTest;

// At start nothing is lost yet: a sample mode whose file cannot be used ends the program with
// its message and exit code 1.
TEST_F(VocSamplesDeathTest, AnUnusableSampleAtStartEndsTheProgramWithExitCode1) {
  // In this style the test runs again from its beginning in a new process, so SetUp and the file
  // writing below also happen there before the program ends.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Bytes good = Header(), packed = Header();
  Block(good, 1, SoundBody(300));
  Block(packed, 1, SoundBody(10, 1));
  // The start looks for these bare names in the current directory, which SetUp has moved to the
  // scratch directory.
  Write("Bass.voc", packed);
  Write("Snare.voc", good);
  Write("HiHat.voc", good);
  SoundMode = smSpeakerVoc;
  // The message is looked for in the standard error output of the child process.
  EXPECT_EXIT(StartSoundModeDevices(), testing::ExitedWithCode(1), "Voc Datei ist gepackt");
}

// Voices filled by hand: `value` for `length` samples, 127 after.
void Fill(VoiceRecord& voice, std::uint16_t length, std::uint8_t value, std::uint8_t timeConstant = 165) {
  voice.TimeConstant = timeConstant;
  voice.Length = length;
  auto samples = voice.Samples();
  // The whole voice is filled first, so nothing from an earlier mixture remains behind length.
  std::fill(samples.begin(), samples.end(), std::uint8_t{127});
  std::fill_n(samples.begin(), length, value);
}

TEST_F(VocSamplesTest, MixingIsLimitedTo1And255) {
  // A mixed sample is a + b - 127, limited to 1..255: 255 + 255 - 127 = 383 becomes 255, 0 + 0 -
  // 127 = -127 becomes 1, and 200 + 54 - 127 = 127 needs no limit.
  struct Case {
    std::uint8_t a, b, mixed;
  } cases[] = {{255, 255, 255}, {0, 0, 1}, {128, 128, 129}, {200, 54, 127}};
  for (const Case& c : cases) {
    Fill(Voice(0x30), 10, c.a);
    Fill(Voice(0x21), 10, c.b);
    MixVoices(Voice(0x31), Voice(0x30), Voice(0x21));
    EXPECT_EQ(Voice(0x31).Samples()[5], c.mixed) << int(c.a) << "+" << int(c.b);
  }
}

TEST_F(VocSamplesTest, MixingTakesTheLongerLengthAndTheFirstInputsRate) {
  Fill(Voice(0x28), 500, 140, 100);
  Fill(Voice(0x21), 800, 90, 200);
  MixVoices(Voice(0x29), Voice(0x28), Voice(0x21));
  const VoiceRecord& mixed = Voice(0x29);
  EXPECT_EQ(mixed.Length, 800);
  EXPECT_EQ(mixed.TimeConstant, 100);
  EXPECT_EQ(mixed.Samples()[499], 140 + 90 - 127);
  // From here the first input is only its filling of 127, so the second passes through unchanged:
  // 127 + 90 - 127 = 90.
  EXPECT_EQ(mixed.Samples()[500], 90);
  EXPECT_EQ(mixed.Samples()[799], 90);
  EXPECT_EQ(mixed.Samples()[800], 127);
}

TEST_F(VocSamplesTest, LoadVoicesMixesAllThreeFromTheFinishedSnareAndHiHat) {
  Bytes bass = Header(), snare = Header(), hiHat = Header();
  Block(bass, 1, SoundBody(300, 0, 165, 100));   // 100, 101, ...
  Block(snare, 1, SoundBody(200, 0, 165, 20));   // 20, 21, ...
  Block(hiHat, 1, SoundBody(100, 0, 165, 180));  // 180, 181, ...
  Write("b.voc", bass);
  Write("s.voc", snare);
  Write("h.voc", hiHat);
  ASSERT_EQ(LoadVoices("b.voc", "s.voc", "h.voc"), "");

  auto clamp = [](int v) { return std::clamp(v, 1, 255); };
  // One or more samples from each stretch: 0 and 50 where all three sound, 150 after the hi-hat
  // has ended, 250 after the snare too.
  for (std::size_t i : {0u, 50u, 150u, 250u}) {
    // The bass wraps within the file: 100 + 250 = 350 is stored as 94. The hi-hat would wrap from
    // sample 76 on, so a new index from 76 to 99 needs the same mask there.
    const int b = i < 300 ? (100 + static_cast<int>(i)) & 0xFF : 127;
    const int s = i < 200 ? 20 + static_cast<int>(i) : 127;
    const int h = i < 100 ? 180 + static_cast<int>(i) : 127;
    // The pair is limited before the bass is added, and the order can change the result when a
    // limit is reached. At sample 50 it is 70 + 230 - 127 = 173, and with the bass 150 + 173 - 127
    // = 196.
    const int snareHiHat = clamp(s + h - 127);
    EXPECT_EQ(Voice(0x29).Samples()[i], snareHiHat) << i;
    EXPECT_EQ(Voice(0x39).Samples()[i], clamp(b + snareHiHat - 127)) << i;
    EXPECT_EQ(Voice(0x31).Samples()[i], clamp(b + h - 127)) << i;
    EXPECT_EQ(Voice(0x38).Samples()[i], clamp(b + s - 127)) << i;
  }
  EXPECT_EQ(Voice(0x39).Length, 300);
  const VoiceRecord& empty = Voice(0x20);
  EXPECT_EQ(empty.Length, 50);
  EXPECT_EQ(empty.TimeConstant, 165);
  // The empty voice is 128 throughout, also behind its 50 samples, unlike the 127 used as filling
  // elsewhere.
  EXPECT_TRUE(std::ranges::all_of(empty.Samples(), [](auto s) { return s == 128; }));
  EXPECT_EQ(empty.Header, Voice(0x30).Header);
}

TEST_F(VocSamplesTest, ShippedSamplesFitTheVoicesAndSound) {
  const std::string data = KLOPF_DATA_DIR;
  ASSERT_EQ(LoadVoices(data + "/Bass.voc", data + "/Snare.voc", data + "/HiHat.voc"), "");
  EXPECT_TRUE(kept_.empty()) << kept_.front();  // the shipped rate, VOC files all three
  // The three voices that come straight from a file; the rest are mixed from them.
  for (std::uint8_t code : {0x30, 0x28, 0x21}) {
    const VoiceRecord& voice = Voice(code);
    EXPECT_GT(voice.Length, 500) << int(code);
    EXPECT_LE(voice.Length, 2501);
    const auto samples = voice.Samples();
    // Only the part that sounds is searched, since the filling behind it says nothing about the
    // sample.
    const int peak = *std::max_element(samples.begin(), samples.begin() + voice.Length);
    EXPECT_GT(peak, 180) << int(code);
  }
  // The shipped empty sample has the same length as the voice that LoadVoices makes without a
  // file.
  ReadVocFile(Voice(0x20), data + "/LEER.VOC");
  EXPECT_EQ(Voice(0x20).Length, 50);
}

}  // namespace
