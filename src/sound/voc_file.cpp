#include "sound/voc_file.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/user_messages.h"
#include "dos/dos_files.h"
#include "text/cp437.h"

namespace {

constexpr std::size_t kDataOffsetField = 20;
constexpr std::size_t kVersionField = 22;
constexpr std::size_t kCheckWordField = 24;

enum VocBlockType : std::uint8_t {
  kTerminator = 0,
  kSoundData = 1,
  kSoundContinuation = 2,
  kSilence = 3,
  kMarker = 4,
  kText = 5,
  kRepeatStart = 6,
  kRepeatEnd = 7,
  kOtherBlock = 8,  // every type above 7
};

constexpr std::string_view kCannotOpen = "Voice-Datei kann nicht geöffnet werden!"_cp437;
constexpr std::string_view kPacked = "Voc Datei ist gepackt";
constexpr std::string_view kSilenceMessage = "Unerlaubter Block in Voc ANZAHL TAKTE: ";
constexpr std::string_view kTextMessage = "Unerlaubter Block in Voc ASCII Text : ";
constexpr std::string_view kRepeatMessage = "Unerlaubter Block in Voc ZÄHLER: "_cp437;

// The low byte comes first: the bytes 0x1A 0x00 give 26.
std::uint16_t Word(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// A file that cannot be used ends its reading with the failure's text.
struct Unusable {
  std::string text;
};

[[noreturn]] void Truncated(std::string_view name) {
  throw Unusable{"Voice-Datei " + std::string(name) + std::string(" ist unvollständig!"_cp437)};
}

// The file's bytes with a reading position that may be set anywhere; reads never go past the
// end: a fixed field that is not there makes the file unusable, samples stop at the end.
class VocBytes {
 public:
  VocBytes(std::vector<std::uint8_t> bytes, std::string_view name) : bytes_(std::move(bytes)), name_(name) {}

  bool AtEnd() const { return position_ >= bytes_.size(); }
  std::size_t Position() const { return position_; }
  // Setting the exact end is accepted and leaves nothing to read; a refused position leaves the
  // old one.
  bool SetPosition(std::size_t position) {
    if (position > bytes_.size()) return false;
    position_ = position;
    return true;
  }
  // Past the end is allowed here: the next read finds the end.
  void SkipTo(std::size_t position) { position_ = position; }

  std::uint8_t Byte() {
    if (AtEnd()) Truncated(name_);
    return bytes_[position_++];
  }
  std::uint16_t Word16() {
    // Two statements fix the order: inside one expression the two Byte() calls could run in either
    // order and swap the halves.
    const std::uint8_t low = Byte();
    return static_cast<std::uint16_t>(low | (Byte() << 8));
  }
  // Copies up to `count` bytes; fewer at the end of the file.
  std::size_t Copy(std::uint8_t* to, std::size_t count) {
    // Tested first because SkipTo may have left the position past the end, where the unsigned
    // subtraction would wrap to a huge count.
    const std::size_t n = AtEnd() ? 0 : std::min(count, bytes_.size() - position_);
    std::copy_n(bytes_.data() + position_, n, to);
    position_ += n;
    return n;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::string_view name_;
  std::size_t position_ = 0;
};

void ReadHeader(VocSample& sample, std::string_view name) {
  dos::DosFile file;
  if (file.open(name, dos::DosFile::Mode::Read) != dos::dos_error::kNone) throw Unusable{std::string(kCannotOpen)};
  std::size_t got = 0;
  char* header = reinterpret_cast<char*>(sample.Header.data());
  if (file.read(header, kVocHeaderSize, got) != dos::dos_error::kNone || got != kVocHeaderSize) Truncated(name);
  file.close();
}

// The whole file, opened a second time; the file stays open for its close at the end.
std::vector<std::uint8_t> ReadAllBytes(dos::DosFile& file, std::string_view name) {
  if (file.open(name, dos::DosFile::Mode::Read) != dos::dos_error::kNone) throw Unusable{std::string(kCannotOpen)};
  std::vector<std::uint8_t> bytes;
  char chunk[4096];
  for (;;) {
    std::size_t got = 0;
    if (file.read(chunk, sizeof chunk, got) != dos::dos_error::kNone) {
      throw Unusable{"Voice-Datei " + std::string(name) + " kann nicht gelesen werden!"};
    }
    if (got == 0) return bytes;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
}

void ReadSoundBlock(VocSample& sample, VocBytes& in, std::uint32_t blockLength) {
  sample.TimeConstant = in.Byte();
  if (in.Byte() != 0) throw Unusable{std::string(kPacked)};
  const std::uint32_t sampleCount = blockLength < 2 ? 0 : blockLength - 2;
  const std::size_t read = in.Copy(sample.Samples.data(), std::min<std::uint32_t>(sampleCount, kVoiceSamples));
  std::fill(sample.Samples.begin() + static_cast<std::ptrdiff_t>(read), sample.Samples.end(), kVoiceUnused);
  sample.Length = static_cast<std::uint16_t>(read);
}

void ReportTextBlock(VocBytes& in, std::uint32_t blockLength) {
  std::string message(kTextMessage);
  for (std::uint32_t i = 1; i < blockLength; ++i) message += std::to_string(in.Byte());
  ReportNotice(message, false);
}

// A rate of its own plays the sample itself at its pitch, but every mix with it at one rate:
// the other drum of the mix too fast or too slow.
void ReportOtherRate(std::string_view name, std::uint8_t timeConstant) {
  const auto hertz = [](std::uint8_t constant) { return std::to_string(1000000 / (256 - constant)); };
  ReportNotice("Die Datei " + std::string(name) + " hat " + hertz(timeConstant) + " Hz statt " +
               hertz(kShippedTimeConstant) + std::string(" Hz: ihre Mischungen mit den anderen Klängen klingen falsch!"_cp437));
}

// Whether a sound block was read.
bool ReadBlocks(VocSample& sample, VocBytes& in) {
  bool sound = false;
  // A file that ends where a block would begin has simply no more blocks.
  while (!in.AtEnd()) {
    const std::uint8_t type = std::min<std::uint8_t>(in.Byte(), kOtherBlock);
    if (type == kTerminator) return sound;
    const std::size_t afterType = in.Position();
    const std::uint32_t low = in.Byte(), middle = in.Byte(), high = in.Byte();
    const std::uint32_t blockLength = low | (middle << 8) | (high << 16);
    switch (type) {
      case kSoundData:
        ReadSoundBlock(sample, in, blockLength);
        sound = true;
        break;
      case kSilence: {
        const std::uint16_t silence = in.Word16();
        in.Byte();  // its time constant
        ReportNotice(std::string(kSilenceMessage) + std::to_string(silence), false);
        break;
      }
      case kText:
        ReportTextBlock(in, blockLength);
        break;
      case kRepeatStart:
        ReportNotice(std::string(kRepeatMessage) + std::to_string(in.Word16()), false);
        break;
      case kSoundContinuation:
      case kMarker:
      case kRepeatEnd:
      default:
        break;
    }
    in.SkipTo(afterType + 3 + blockLength);
  }
  return sound;
}

void ReadSample(VocSample& sample, std::string_view name) {
  ReadHeader(sample, name);
  const std::uint16_t version = Word(&sample.Header[kVersionField]);
  if (Word(&sample.Header[kCheckWordField]) != static_cast<std::uint16_t>(0x1234 - version - 1)) {
    ReportNotice("Bei der Datei " + std::string(name) + " handelt es sich nicht um ein Creative-Voice-File!");
  }

  dos::DosFile file;
  VocBytes in(ReadAllBytes(file, name), name);
  if (!in.SetPosition(Word(&sample.Header[kDataOffsetField]))) {
    ReportNotice("Fehler: Dateizeiger von " + std::string(name) +
                 " kann nicht auf Anfang des Daten-Blockes gesetzt werden!");
  }
  if (ReadBlocks(sample, in) && sample.TimeConstant != kShippedTimeConstant) ReportOtherRate(name, sample.TimeConstant);
  if (file.close() != dos::dos_error::kNone) {
    ReportNotice("Fehler: Datei " + std::string(name) + " kann nicht geschlossen werden!");
  }
}

}  // namespace

VocSample ReadVocSample(std::string_view name) {
  VocSample sample;
  sample.Samples.fill(kVoiceUnused);
  try {
    ReadSample(sample, name);
  } catch (const Unusable& unusable) {
    sample.Failure = unusable.text;
  }
  return sample;
}

void PutVocSample(VoiceRecord& voice, const VocSample& sample) {
  voice.Header = sample.Header;
  voice.TimeConstant = sample.TimeConstant;
  voice.Length = sample.Length;
  std::ranges::copy(sample.Samples, voice.Samples().begin());
}

std::string ReadVocFile(VoiceRecord& voice, std::string_view name) {
  const VocSample sample = ReadVocSample(name);
  if (sample.Failure.empty()) PutVocSample(voice, sample);
  return sample.Failure;
}
