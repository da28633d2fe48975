/*
 * Plays a sound card's output from port writes. dspByte gathers a command and its parameters,
 * runCommand carries it out, and playback commands start a transfer. Two paths then read the same
 * samples: catchUp takes them from the DMA channel as emulated time makes them due, which drives
 * the block interrupts, while generate resamples them for the host mixer and may peek ahead of
 * what has been taken. transfer_ holds the state of the first path, segment_ that of the second. A
 * change to the sound needs a sync before it, so that output up to then is rendered from the old
 * state.
 */
#include "pc/sound_blaster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace pc {
namespace {

constexpr EmuTime kIoCycle = 1'000;        // one ISA bus cycle
constexpr EmuTime kResetDelay = 50'000;    // from the falling reset bit to 0xAA
constexpr EmuTime kWriteBusy = 3'000;      // busy after each byte taken
constexpr EmuTime kIrqCommandDelay = 10'000;
constexpr std::uint8_t kResetAnswer = 0xAA;
constexpr std::size_t kInputChunk = 256;
constexpr float kGain = 0.5f;

enum Offset : std::uint16_t {
  kMixerIndex = 0x4,
  kMixerData = 0x5,
  kReset = 0x6,
  kReadData = 0xA,
  kWriteData = 0xC,
  kReadStatus = 0xE,
  kAck16 = 0xF,
};

enum Command : std::uint8_t {
  kDirectOutput = 0x10,
  kDmaOutput8 = 0x14,
  kAutoDmaOutput8 = 0x1C,
  kMidiOutput = 0x38,
  kTimeConstant = 0x40,
  kOutputRate = 0x41,
  kInputRate = 0x42,
  kBlockSize = 0x48,
  kPause8 = 0xD0,
  kSpeakerOn = 0xD1,
  kSpeakerOff = 0xD3,
  kContinue8 = 0xD4,
  kPause16 = 0xD5,
  kContinue16 = 0xD6,
  kExitAutoInit16 = 0xD9,
  kExitAutoInit8 = 0xDA,
  kInvertByte = 0xE0,
  kVersion = 0xE1,
  kRaiseIrq8 = 0xF2,
  kRaiseIrq16 = 0xF3,
};

constexpr std::uint8_t kMixerReset = 0x00;
constexpr std::uint8_t kMixerIrqSelect = 0x80;
constexpr std::uint8_t kMixerDmaSelect = 0x81;
constexpr std::uint8_t kMixerIrqStatus = 0x82;

bool isDsp4Transfer(std::uint8_t command) { return command >= 0xB0 && command <= 0xCF; }

}  // namespace

SoundBlaster::SoundBlaster(Machine& machine, DmaController& dma, const BlasterSettings& settings,
                           MidiSinkFactory makeMidiSink)
    : machine_(machine), dma_(dma), settings_(settings), makeMidiSink_(std::move(makeMidiSink)) {
  const std::uint16_t base = settings_.port;
  PortBus& bus = machine_.bus();
  if (settings_.dspMajor() >= 3) bus.claim(base + kMixerIndex, base + kMixerData, *this);
  bus.claim(base + kReset, base + kReset, *this);
  bus.claim(base + kReadData, base + kReadData, *this);
  bus.claim(base + kWriteData, base + kWriteData, *this);
  bus.claim(base + kReadStatus, base + kAck16, *this);
  dma_.attach(settings_.dma8, this);
  if (settings_.hasDma16()) dma_.attach(settings_.dma16, this);
  speakerOn_ = settings_.dspMajor() >= 4;
  resetMixer();
  machine_.mixer().addSource(*this);
}

SoundBlaster::~SoundBlaster() {
  machine_.mixer().removeSource(*this);
  machine_.bus().release(*this);
}

// Gives accesses at the same emulated time distinct bus times, 1000 ns apart: after one at 10000,
// another at 10000 counts as 11000, and one at 15000 as 15000. A loop that polls without t moving
// therefore still sees the busy time and reset delay run out.
EmuTime SoundBlaster::busCycle(EmuTime t) {
  busClock_ = std::max(t, busClock_ + kIoCycle);
  return busClock_;
}

void SoundBlaster::sync(EmuTime t) { machine_.mixer().sync(*this, samplePosition(t)); }

// ---- Ports ----

std::uint8_t SoundBlaster::readPort(std::uint16_t port, EmuTime t) {
  const EmuTime bus = busCycle(t);
  switch (port - settings_.port) {
    case kMixerIndex:
      return mixerIndex_;
    case kMixerData:
      return readMixer();
    case kReadData:
      if (resetAnswerPending_ && bus >= resetAnswerAt_) takeResetAnswer();
      if (!readData_.empty()) {
        lastRead_ = readData_.front();
        readData_.pop_front();
      }
      return lastRead_;
    case kWriteData:
      // Bit 7 set means busy here; in the read status below it means data is waiting.
      return (resetHigh_ || bus < busyUntil_) ? 0xFF : 0x7F;
    case kReadStatus:
      if (resetAnswerPending_ && bus >= resetAnswerAt_) takeResetAnswer();
      // Reading this port also acknowledges the 8-bit interrupt; kAck16 does so for the 16-bit
      // one. Until both are clear, raiseInterrupt makes no new request.
      pending8_ = false;
      return readData_.empty() ? 0x7F : 0xFF;
    case kAck16:
      pending16_ = false;
      return 0xFF;
    default:
      return 0xFF;
  }
}

void SoundBlaster::writePort(std::uint16_t port, std::uint8_t value, EmuTime t) {
  const EmuTime bus = busCycle(t);
  switch (port - settings_.port) {
    case kMixerIndex:
      mixerIndex_ = value;
      break;
    case kMixerData:
      writeMixer(value);
      break;
    case kReset:
      // Works on edges: the first write with bit 0 set resets, further ones do nothing, and the
      // first with it clear starts the wait for the answer.
      if (value & 1) {
        if (!resetHigh_) resetDsp(t);
        resetHigh_ = true;
      } else if (resetHigh_) {
        resetHigh_ = false;
        resetAnswerPending_ = true;
        resetAnswerAt_ = bus + kResetDelay;
        busyUntil_ = resetAnswerAt_;
      }
      break;
    case kWriteData:
      if (resetHigh_) break;
      busyUntil_ = std::max(busyUntil_, bus + kWriteBusy);
      dspByte(value, t);
      break;
    default:
      break;
  }
}

// ---- DSP ----

void SoundBlaster::takeResetAnswer() {
  resetAnswerPending_ = false;
  readData_.push_back(kResetAnswer);
}

// The sample rate, block size and mixer registers are left as they were. sync comes first because
// stopTransfer discards the queued samples.
void SoundBlaster::resetDsp(EmuTime t) {
  sync(t);
  stopTransfer(t);
  readData_.clear();
  inCommand_ = false;
  params_.clear();
  resetAnswerPending_ = false;
  speakerOn_ = settings_.dspMajor() >= 4;
  directLevel_ = 0;
  pending8_ = pending16_ = false;
}

// A command without parameters runs on its own byte, since zero collected already equals zero
// needed. 0x14, 0xFF, 0x03 takes three calls and then starts 0x03FF + 1 = 1024 samples.
void SoundBlaster::dspByte(std::uint8_t value, EmuTime t) {
  if (!inCommand_) {
    command_ = value;
    params_.clear();
    const std::uint8_t major = settings_.dspMajor();
    switch (value) {
      case kDirectOutput: case kMidiOutput: case kTimeConstant: case kInvertByte:
        paramsNeeded_ = 1;
        break;
      case kDmaOutput8:
        paramsNeeded_ = 2;
        break;
      case kBlockSize:
        // An older DSP takes no parameters here, so the bytes that follow count as commands;
        // runCommand tests paramsNeeded_ before it touches params_.
        paramsNeeded_ = major >= 2 ? 2 : 0;
        break;
      case kOutputRate: case kInputRate:
        paramsNeeded_ = major >= 4 ? 2 : 0;
        break;
      default:
        paramsNeeded_ = (major >= 4 && isDsp4Transfer(value)) ? 3 : 0;
        break;
    }
    inCommand_ = true;
  } else {
    params_.push_back(value);
  }
  if (params_.size() == paramsNeeded_) {
    inCommand_ = false;
    runCommand(t);
  }
}

void SoundBlaster::runCommand(EmuTime t) {
  const std::uint8_t major = settings_.dspMajor();
  // Low byte first; the rate commands below send the high byte first, so 0x2B, 0x11 is 11025 Hz.
  auto word = [&](std::size_t low) { return static_cast<std::uint64_t>(params_[low] | (params_[low + 1] << 8)); };
  switch (command_) {
    case kDirectOutput:
      sync(t);
      directLevel_ = (params_[0] - 128) / 128.0f;
      return;
    case kDmaOutput8:
      startTransfer(false, false, false, word(0) + 1, t);
      return;
    case kAutoDmaOutput8:
      if (major >= 2) startTransfer(false, false, true, blockSize_, t);
      return;
    case kMidiOutput:
      midiByte(params_[0], t);
      return;
    case kTimeConstant:
      // A parameter of 156 gives 1000000 / 100 = 10000 Hz; the divisor is at least 1. A running
      // transfer keeps its rate, as startTransfer has fixed its period.
      rateHz_ = 1'000'000.0 / (256 - params_[0]);
      return;
    case kOutputRate: case kInputRate:
      if (paramsNeeded_ == 2) {
        const int hz = (params_[0] << 8) | params_[1];
        rateHz_ = std::clamp(hz, 4000, 48000);
      }
      return;
    case kBlockSize:
      if (paramsNeeded_ == 2) blockSize_ = word(0) + 1;
      return;
    case kPause8: case kPause16:
      if (transfer_.active && !transfer_.paused && transfer_.sixteenBit == (command_ == kPause16)) {
        sync(t);
        // Samples due before the pause are taken first, as catchUp does nothing once paused is
        // set. The end event goes because the pause shifts the end; resume books a new one.
        catchUp(t);
        transfer_.paused = true;
        if (transfer_.endEvent != 0) machine_.scheduler().cancel(transfer_.endEvent);
        transfer_.endEvent = 0;
      }
      return;
    case kContinue8: case kContinue16:
      if (transfer_.active && transfer_.paused && transfer_.sixteenBit == (command_ == kContinue16)) resume(t);
      return;
    case kSpeakerOn: case kSpeakerOff:
      sync(t);
      speakerOn_ = command_ == kSpeakerOn;
      return;
    case kExitAutoInit8: case kExitAutoInit16:
      // The current block still plays to its end, where blockEnded stops instead of adding
      // another.
      transfer_.endAutoInit = true;
      return;
    case kInvertByte:
      readData_.push_back(static_cast<std::uint8_t>(~params_[0]));
      return;
    case kVersion:
      readData_.push_back(major);
      readData_.push_back(settings_.dspMinor());
      return;
    case kRaiseIrq8: case kRaiseIrq16:
      if (command_ == kRaiseIrq16 && major < 4) return;
      machine_.scheduler().schedule(t + kIrqCommandDelay, [this, sixteen = command_ == kRaiseIrq16](EmuTime at) {
        raiseInterrupt(sixteen, at);
      });
      return;
    default:
      break;
  }
  // 0xB6, 0x10, 0xFF, 0x0F is 16-bit, auto-init, signed and 0x0FFF + 1 = 4096 samples. A recording
  // command has its parameters taken but starts nothing.
  if (major >= 4 && isDsp4Transfer(command_) && !(command_ & 0x08)) {  // bit 3 would be recording
    const bool sixteenBit = command_ < 0xC0;
    startTransfer(sixteenBit, params_[0] & 0x10, command_ & 0x04, word(1) + 1, t);
  }
}

// ---- Mixer chip ----

void SoundBlaster::resetMixer() {
  mixerRegisters_.fill(0);
  for (std::uint8_t volume : {0x04, 0x22, 0x26, 0x28, 0x2E}) mixerRegisters_[volume] = 0x99;
}

void SoundBlaster::writeMixer(std::uint8_t value) {
  if (mixerIndex_ == kMixerReset) {
    resetMixer();
    return;
  }
  mixerRegisters_[mixerIndex_] = value;
}

std::uint8_t SoundBlaster::readMixer() const {
  // From version 4 these three registers are worked out from the settings and pending flags, so a
  // value written to them is not read back.
  if (settings_.dspMajor() >= 4) {
    switch (mixerIndex_) {
      case kMixerIrqSelect:
        switch (settings_.irq) {
          case 2: case 9: return 0x01;
          case 5: return 0x02;
          case 7: return 0x04;
          case 10: return 0x08;
          default: return 0x00;
        }
      case kMixerDmaSelect:
        return static_cast<std::uint8_t>((1u << settings_.dma8) | (settings_.hasDma16() ? 1u << settings_.dma16 : 0));
      case kMixerIrqStatus:
        return static_cast<std::uint8_t>((pending8_ ? 1 : 0) | (pending16_ ? 2 : 0));
      default:
        break;
    }
  }
  return mixerRegisters_[mixerIndex_];
}

// ---- Transfers ----

EmuTime SoundBlaster::dueTime(std::uint64_t index) const {
  // Multiplying from the origin keeps rounding from adding up: at 22050 Hz the period is 45351.47
  // ns and sample 2 is due 90702 ns after the origin.
  return transfer_.origin + static_cast<EmuTime>(std::floor(static_cast<double>(index) * transfer_.period));
}

std::uint64_t SoundBlaster::dueCount(EmuTime t) const {
  if (t < transfer_.origin) return 0;
  // Sample 0 is due at the origin itself, hence the + 1: at a period of 100000 ns, 250000 ns in
  // gives 3. The loops then correct the floating-point estimate to agree with dueTime exactly, so
  // that an end event finds the whole block due.
  auto count = static_cast<std::uint64_t>(static_cast<double>(t - transfer_.origin) / transfer_.period) + 1;
  while (dueTime(count) <= t) ++count;
  while (count > 0 && dueTime(count - 1) > t) --count;
  return count;
}

void SoundBlaster::startTransfer(bool sixteenBit, bool isSigned, bool autoInit, std::uint64_t samples, EmuTime t) {
  sync(t);
  stopTransfer(t);
  directLevel_ = 0;
  transfer_.active = true;
  transfer_.sixteenBit = sixteenBit;
  transfer_.isSigned = isSigned;
  transfer_.autoInit = autoInit;
  transfer_.channel = sixteenBit ? settings_.dma16 : settings_.dma8;
  transfer_.blockSamples = samples;
  transfer_.endSample = samples;
  transfer_.origin = t;
  transfer_.period = 1e9 / rateHz_;
  if (PortTrace* trace = machine_.trace()) {
    char text[96];
    std::snprintf(text, sizeof text, "sb output %llu samples of %d bits at %.0f Hz on dma %d%s",
                  static_cast<unsigned long long>(samples), sixteenBit ? 16 : 8, rateHz_, transfer_.channel,
                  autoInit ? " auto-init" : "");
    trace->event(t, text);
  }
  // The segment must be open before catchUp, which drops samples otherwise. Sample 0 is due at
  // once, so a channel that delivers nothing stalls the transfer here, and resume books the end
  // event later.
  startSegment(0);
  catchUp(t);
  if (!transfer_.stalled) scheduleEnd();
}

void SoundBlaster::stopTransfer(EmuTime) {
  if (transfer_.endEvent != 0) machine_.scheduler().cancel(transfer_.endEvent);
  transfer_ = Transfer{};
  segment_ = Segment{};
  consumedSamples_.clear();
  consumedFirst_ = 0;
}

// Maps to -1 up to just below 1. Unsigned data has its middle at 128 or 32768: 8-bit 192 gives 64
// / 128 = 0.5. 16-bit samples are low byte first.
float SoundBlaster::sampleValue(const std::uint8_t* bytes) const {
  if (transfer_.sixteenBit) {
    const auto raw = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    const int value = transfer_.isSigned ? static_cast<std::int16_t>(raw) : raw - 32768;
    return static_cast<float>(value) / 32768.0f;
  }
  const int value = transfer_.isSigned ? static_cast<std::int8_t>(bytes[0]) : bytes[0] - 128;
  return static_cast<float>(value) / 128.0f;
}

// Takes from the DMA channel every sample that is due by t, as the DAC's clock asks for them.
void SoundBlaster::catchUp(EmuTime t) {
  if (!transfer_.active || transfer_.stalled || transfer_.paused) return;
  const std::uint64_t want = std::min(dueCount(t), transfer_.endSample);
  if (want <= transfer_.consumed) return;
  const std::size_t width = transfer_.sixteenBit ? 2 : 1;
  const std::uint64_t wanted = want - transfer_.consumed;
  std::vector<std::uint8_t> bytes(wanted * width);
  const std::uint64_t got = dma_.read(transfer_.channel, bytes.data(), bytes.size(), t) / width;
  for (std::uint64_t i = 0; i < got; ++i) {
    const std::uint64_t index = transfer_.consumed + i;
    if (!segment_.active || index < segment_.next) continue;  // already heard through the look-ahead
    if (consumedSamples_.empty()) consumedFirst_ = index;
    consumedSamples_.push_back(sampleValue(bytes.data() + i * width));
  }
  transfer_.consumed += got;
  // A short delivery means the channel has no more for now. The end time is then unknown, so its
  // event goes; dmaChanged resumes the transfer.
  if (got < wanted) {
    transfer_.stalled = true;
    if (transfer_.endEvent != 0) machine_.scheduler().cancel(transfer_.endEvent);
    transfer_.endEvent = 0;
  }
}

// Goes on after a stall or pause: the next sample is due now at the latest.
void SoundBlaster::resume(EmuTime t) {
  sync(t);
  // If the next sample was due at 5 ms and it is now 8 ms, the origin moves 3 ms later and the
  // rest of the transfer with it. An earlier resume leaves the timing alone. This must precede
  // startSegment, which reads dueTime.
  const EmuTime late = t - dueTime(transfer_.consumed);
  if (late > 0) transfer_.origin += late;
  transfer_.stalled = transfer_.paused = false;
  startSegment(transfer_.consumed);
  catchUp(t);
  if (!transfer_.stalled) scheduleEnd();
}

void SoundBlaster::scheduleEnd() {
  // endSample is the index after the last one, so the end falls a full period after the last
  // sample: 1024 samples at 10000 Hz end at 102.4 ms, the last being due at 102.3.
  transfer_.endEvent = machine_.scheduler().schedule(dueTime(transfer_.endSample), [this](EmuTime at) {
    transfer_.endEvent = 0;
    blockEnded(at);
  });
}

void SoundBlaster::blockEnded(EmuTime t) {
  // Takes the block's last samples before the interrupt is raised. If the channel falls short, no
  // interrupt comes now; resume schedules the end again.
  catchUp(t);
  if (!transfer_.active || transfer_.stalled || transfer_.paused || transfer_.consumed < transfer_.endSample) return;
  raiseInterrupt(transfer_.sixteenBit, t);
  if (transfer_.autoInit && !transfer_.endAutoInit) {
    transfer_.endSample += transfer_.blockSamples;
    scheduleEnd();
  } else {
    transfer_.active = false;  // the segment plays out what it has taken
  }
}

void SoundBlaster::raiseInterrupt(bool sixteenBit, EmuTime t) {
  // Read before the flag is set below, or the line would look high every time.
  const bool lineHigh = pending8_ || pending16_;
  (sixteenBit ? pending16_ : pending8_) = true;
  if (lineHigh) return;  // no new edge while the last interrupt waits for its acknowledge
  if (PortTrace* trace = machine_.trace()) trace->event(t, "sb interrupt " + std::to_string(settings_.irq));
  machine_.requestInterrupt(settings_.irq, t);
}

void SoundBlaster::dmaAccess(EmuTime t) { catchUp(t); }

void SoundBlaster::dmaChanged(EmuTime t) {
  if (!transfer_.active || transfer_.paused || !dma_.canDeliver(transfer_.channel)) return;
  if (transfer_.stalled) {
    resume(t);
  } else if (segment_.inputEnded) {  // the look-ahead found the channel closed; it is open again
    sync(t);
    startSegment(transfer_.consumed);
  }
}

// ---- DAC output ----

void SoundBlaster::startSegment(std::uint64_t index) {
  segment_.active = true;
  segment_.start = samplePosition(dueTime(index));
  segment_.next = index;
  segment_.inputEnded = false;
  // The resampler must not carry sound over from the previous segment, and queued samples before
  // index are dropped.
  resampler_.reset();
  input_.clear();
  inputUsed_ = 0;
  while (!consumedSamples_.empty() && consumedFirst_ < index) {
    consumedSamples_.pop_front();
    ++consumedFirst_;
  }
}

// The next samples for the resampler: those taken from the channel, then what the channel
// would deliver next (the resampler needs a few samples of look-ahead).
std::size_t SoundBlaster::fillInput() {
  input_.clear();
  inputUsed_ = 0;
  // While auto-init repeats, look-ahead may cross the block end; otherwise it stops at endSample.
  const bool endless = transfer_.active && transfer_.autoInit && !transfer_.endAutoInit;
  const std::uint64_t limit = endless ? std::numeric_limits<std::uint64_t>::max() : transfer_.endSample;
  // Queued samples come first because they have left the channel and peek can no longer give them.
  while (!consumedSamples_.empty() && input_.size() < kInputChunk && segment_.next < limit) {
    input_.push_back(consumedSamples_.front());
    consumedSamples_.pop_front();
    ++consumedFirst_;
    ++segment_.next;
  }
  const bool canLookAhead = transfer_.active && !transfer_.stalled && !transfer_.paused;
  // The test against consumed also keeps the unsigned offset below from wrapping. Peeked samples
  // stay in the channel; catchUp reads them later and skips those before segment_.next. With next
  // 356 and consumed 100, a 16-bit peek starts 512 bytes ahead.
  if (canLookAhead && input_.size() < kInputChunk && segment_.next >= transfer_.consumed && segment_.next < limit) {
    const std::size_t width = transfer_.sixteenBit ? 2 : 1;
    const std::uint64_t count = std::min<std::uint64_t>(kInputChunk - input_.size(), limit - segment_.next);
    std::uint8_t bytes[kInputChunk * 2];
    const std::size_t got =
        dma_.peek(transfer_.channel, (segment_.next - transfer_.consumed) * width, bytes, count * width) / width;
    for (std::size_t i = 0; i < got; ++i) input_.push_back(sampleValue(bytes + i * width));
    segment_.next += got;
  }
  return input_.size();
}

void SoundBlaster::generate(float* out, std::size_t frames) {
  const std::int64_t end = renderedTo_ + static_cast<std::int64_t>(frames);
  const float gain = speakerOn_ ? kGain : 0.0f;
  while (renderedTo_ < end) {
    // out begins at frame end - frames; samples are added to what it already holds.
    float* at = out + (renderedTo_ - (end - static_cast<std::int64_t>(frames)));
    if (!segment_.active || renderedTo_ < segment_.start) {
      const std::int64_t until = segment_.active ? std::min(end, segment_.start) : end;
      if (directLevel_ != 0.0f) {
        for (std::int64_t i = 0; i < until - renderedTo_; ++i) at[i] += gain * directLevel_;
      }
      renderedTo_ = until;
      continue;
    }
    if (inputUsed_ == input_.size() && !segment_.inputEnded && fillInput() == 0) segment_.inputEnded = true;
    const auto wanted = static_cast<std::size_t>(end - renderedTo_);
    output_.resize(wanted);
    const double ratio = host::Mixer::kSampleRate * transfer_.period / 1e9;
    const auto result = resampler_.process(input_.data() + inputUsed_, input_.size() - inputUsed_,
                                           segment_.inputEnded, ratio, output_.data(), wanted);
    inputUsed_ += result.used;
    for (std::size_t i = 0; i < result.generated; ++i) at[i] += gain * output_[i];
    renderedTo_ += static_cast<std::int64_t>(result.generated);
    // With no progress on either side the loop would spin forever; closing the segment lets the
    // next pass fill the rest of the buffer.
    if (result.generated == 0 && result.used == 0 && (segment_.inputEnded || inputUsed_ < input_.size())) {
      segment_.active = false;  // played out (or the converter refuses more)
    }
  }
}

// ---- MIDI port ----

void SoundBlaster::midiByte(std::uint8_t value, EmuTime t) {
  const auto message = midiParser_.feed(value);
  if (!message) return;
  // The sink is made at the first complete message, and the factory is then dropped so that it is
  // called once.
  if (!midiSink_ && makeMidiSink_) {
    midiSink_ = makeMidiSink_();
    makeMidiSink_ = nullptr;
    // A synthesizer made now sounds from now on, not from where the mix happens to stand.
    if (host::SoundSource* source = midiSink_->soundSource()) machine_.mixer().silenceUntil(*source, samplePosition(t));
  }
  if (!midiSink_) return;
  if (PortTrace* trace = machine_.trace()) {
    std::string text = "midi";
    char hex[4];
    for (std::uint8_t b : message->bytes) {
      std::snprintf(hex, sizeof hex, " %02x", b);
      text += hex;
    }
    trace->event(t, text);
  }
  // Renders the synthesizer up to t first, so that the message is heard from t and not earlier.
  if (host::SoundSource* source = midiSink_->soundSource()) machine_.mixer().sync(*source, samplePosition(t));
  midiSink_->send(*message, t);
}

}  // namespace pc
