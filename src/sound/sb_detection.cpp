/*
 * Finds the card by trying it: a reset on one base port after another until one answers, then the
 * version, then small DMA transfers channel by channel until an interrupt comes in. SbDetection is
 * shared with the handler: the main flow sets the channel and clears InterruptLine, the handler
 * fills the line in, and the main flow reads it after a pause. The version must be known before a
 * transfer, since it chooses the DSP commands. Vectors and masks changed for the probes are put
 * back before the handler is installed on the line found.
 */
#include "sound/sb_detection.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "devices/device_access.h"
#include "sound/card_memory.h"
#include "sound/hardware_waits.h"
#include "sound/sb_driver.h"

SbDetectionRecord SbDetection;

namespace {

constexpr std::array<std::uint16_t, 8> kBasePorts = {0x210, 0x220, 0x230, 0x240, 0x250, 0x260, 0x270, 0x280};
constexpr std::uint16_t kMixerIndexPort = 0x4;
constexpr std::uint16_t kMixerDataPort = 0x5;
constexpr std::uint16_t kAck16BitPort = 0xF;
constexpr std::uint8_t kMixerOutputRegister = 0x0E;
constexpr std::uint8_t kMixerStereoBit = 0x02;
constexpr std::uint8_t kDspStatusBit = 0x80;

constexpr std::uint8_t kDspGetVersion = 0xE1;
constexpr std::uint8_t kDspSetTimeConstant = 0x40;
constexpr std::uint8_t kDspSetSampleRate = 0x42;
constexpr std::uint8_t kDspSingleCycle8Bit = 0x14;
constexpr std::uint8_t kDspFifo8Bit = 0xC2;
constexpr std::uint8_t kDspFifo16Bit = 0xB2;
constexpr std::uint8_t kDspMode16BitMono = 0x10;
constexpr std::uint8_t kFlag16Bit = 0x02;

constexpr std::uint16_t kMasterPicCommand = 0x20;
constexpr std::uint16_t kMasterPicMask = 0x21;
constexpr std::uint16_t kSlavePicCommand = 0xA0;
constexpr std::uint16_t kSlavePicMask = 0xA1;
constexpr std::uint8_t kReadInServiceRegister = 0x0B;
constexpr std::uint8_t kEndOfInterrupt = 0x20;
constexpr std::uint8_t kCascadeLine = 2;
constexpr std::uint8_t kSlaveLine = 10;

constexpr std::array<std::uint8_t, 4> kProbeVectors = {0x0A, 0x0D, 0x0F, 0x72};
constexpr std::uint8_t kProbeMasterMask = 0x5B;  // lines 2, 5 and 7 open
constexpr std::uint8_t kProbeSlaveMask = 0xFB;   // line 10 open
constexpr std::uint16_t kProbeLength = 1;
constexpr std::uint16_t kProbeRate8Bit = 16000;
constexpr std::uint16_t kProbeRate16Bit = 15000;

// The busy pauses, in empty loop passes.
constexpr std::uint32_t kResetHighPasses = 4096;
constexpr std::uint32_t kResetLowPasses = 65535;
constexpr std::uint32_t kProbePasses = 655359;
// Reads of the reset port that make the short reset's pulse.
constexpr int kShortResetReads = 4;
// What a DSP that answered its reset may take to accept or deliver a byte (about 100 ms).
constexpr std::uint32_t kDetectionDspReads = 100000;
// More bytes than a DSP ever holds after its reset answer.
constexpr int kMaxStaleBytes = 256;

// Ports of one DMA channel; channels 0 to 3 and 4 to 7 sit on two controllers with their own mask,
// mode and flip-flop ports.
struct DmaPorts {
  std::uint16_t page, address, count, mask, mode, clearFlipFlop;
};

constexpr std::array<DmaPorts, 8> kDmaPorts = {{
    {0x87, 0x00, 0x01, 0x0A, 0x0B, 0x0C},
    {0x83, 0x02, 0x03, 0x0A, 0x0B, 0x0C},
    {0x81, 0x04, 0x05, 0x0A, 0x0B, 0x0C},
    {0x82, 0x06, 0x07, 0x0A, 0x0B, 0x0C},
    {0x8F, 0xC0, 0xC2, 0xD4, 0xD6, 0xD8},
    {0x8B, 0xC4, 0xC6, 0xD4, 0xD6, 0xD8},
    {0x89, 0xC8, 0xCA, 0xD4, 0xD6, 0xD8},
    {0x8A, 0xCC, 0xCE, 0xD4, 0xD6, 0xD8},
}};

constexpr std::array<std::string_view, 4> kCardNames = {"SoundBlaster (Mono)", "SoundBlaster (Mono)", "SoundBlaster Pro",
                                                        "SoundBlaster 16"};

// What the installed handler put aside, for SbRestoreInterrupt.
struct SavedInterruptState {
  // Both mask bytes are taken after the probes have put the original ones back.
  std::uint8_t masterMask = 0, slaveMask = 0;
  std::array<InterruptHandler, 4> probeVectors{};
  InterruptHandler cardVector = nullptr;
  std::uint8_t cardVectorNumber = 0;
  // Null while no handler is installed, which makes the restore at exit do nothing.
  const pc::Machine* installedOn = nullptr;
};
SavedInterruptState saved;

std::uint8_t Low(std::uint16_t v) { return static_cast<std::uint8_t>(v & 0xFF); }
std::uint8_t High(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); }
std::uint16_t Port(std::uint16_t offset) { return static_cast<std::uint16_t>(SbDetection.BasePort + offset); }

// A card that answered its reset is given time, but not for ever.
void SbDspWrite(std::uint8_t value) {
  // On a timeout the byte is dropped without a word; a probe then just sees no interrupt.
  if (PollPortReads(kDetectionDspReads, 1, [] { return (PortIn(Port(kDspWritePort)) & kDspStatusBit) == 0; })) {
    PortOut(Port(kDspWritePort), value);
  }
}

// 0 when no byte came.
std::uint8_t SbDspRead() {
  if (!PollPortReads(kDetectionDspReads, 1, [] { return (PortIn(Port(kDspReadStatusPort)) & kDspStatusBit) != 0; })) {
    return 0;
  }
  return PortIn(Port(kDspReadDataPort));
}

// Four reads of the reset port with the line high, four with it low; no wait for 0xAA.
void SbDspResetShort() {
  PortOut(Port(kDspResetPort), 1);
  for (int i = 0; i < kShortResetReads; ++i) {
    PortIn(Port(kDspResetPort));
    DelayUs(1);
  }
  PortOut(Port(kDspResetPort), 0);
  for (int i = 0; i < kShortResetReads; ++i) {
    PortIn(Port(kDspResetPort));
    DelayUs(1);
  }
}

void SbSetRate() {
  const std::uint16_t rate = SbDetection.Rate;
  // From version 4 on the DSP takes the rate itself, high byte first, unlike the length, which
  // goes low byte first. Older ones take a time constant: 16000 Hz gives 1000000 / 16000 = 62 and
  // 256 - 62 = 194.
  if (SbDetection.DspMajor >= 4) {
    SbDspWrite(kDspSetSampleRate);
    SbDspWrite(High(rate));
    SbDspWrite(Low(rate));
  } else {
    SbDspWrite(kDspSetTimeConstant);
    SbDspWrite(static_cast<std::uint8_t>(256 - static_cast<std::uint16_t>(1000000 / rate)));
  }
}

void SbStartDsp() {
  const bool sixteenBit = (SbDetection.Flags & kFlag16Bit) != 0;
  const std::uint16_t length = SbDetection.Length;
  std::uint8_t command;
  if (SbDetection.DspMajor >= 4) {
    command = sixteenBit ? kDspFifo16Bit : kDspFifo8Bit;
    SbDspWrite(command);
    SbDspWrite(sixteenBit ? kDspMode16BitMono : 0);
  } else {
    if (SbDetection.DspMajor == 3) {
      PortOut(Port(kMixerIndexPort), kMixerOutputRegister);
      PortOut(Port(kMixerDataPort), static_cast<std::uint8_t>(PortIn(Port(kMixerDataPort)) & ~kMixerStereoBit));
    }
    command = kDspSingleCycle8Bit;
    SbDspWrite(command);
  }
  SbDspWrite(Low(length));
  SbDspWrite(High(length));
  SbDetection.LastCommand = command;
}

void SbStartTransfer(std::uint16_t rate, std::uint32_t buffer, void (*callback)(), std::uint16_t length,
                     std::uint8_t flags) {
  SbDetection.Rate = rate;
  SbDetection.Length = length;
  SbDetection.Flags = flags;
  const bool sixteenBit = (flags & kFlag16Bit) != 0;
  const std::uint8_t channel = sixteenBit ? SbDetection.Dma16 : SbDetection.Dma8;
  std::uint16_t address = static_cast<std::uint16_t>(buffer & 0xFFFF);
  if (sixteenBit) {
    if (channel == kSbNone) {
      SbDetection.TransferState.store(0xFFFF);
      return;
    }
    address = static_cast<std::uint16_t>(address >> 1);  // the word address
  }
  const DmaPorts& ports = kDmaPorts[channel & 7];
  const std::uint8_t bits = static_cast<std::uint8_t>(channel & 3);
  // Bit 2 masks the channel while its registers change; the write without it further down opens it
  // again.
  PortOut(ports.mask, static_cast<std::uint8_t>(bits + 4));
  // Single transfer from memory to the card, with the channel in the low two bits: 0x49 for
  // channel 1.
  PortOut(ports.mode, static_cast<std::uint8_t>(0x48 + bits));
  // The address and count ports take two bytes in turn; resetting the flip-flop makes the next one
  // the low byte.
  PortOut(ports.clearFlipFlop, 0);
  PortOut(ports.address, Low(address));
  PortOut(ports.address, High(address));
  PortOut(ports.page, static_cast<std::uint8_t>((buffer >> 16) & 0xFF));
  PortOut(ports.clearFlipFlop, 0);
  PortOut(ports.count, Low(length));
  PortOut(ports.count, High(length));
  PortOut(ports.mask, bits);
  // In place before the DSP starts, as the interrupt can come at once.
  SbDetection.CompletionCallback.store(callback);
  SbSetRate();
  SbStartDsp();
  SbDetection.TransferState.store(1);
}

int HighestBit(std::uint8_t value) {
  int bit = 0;
  for (int i = 0; i < 8; ++i) {
    if (value & (1 << i)) bit = i;
  }
  return bit;
}

// Runs on each of the probe vectors and later on the card's own. It clears the card's request,
// learns the line if that is still unknown, and tells the interrupt controllers that it is done
// before the callback runs.
void SbInterrupt() {
  // Reading these two ports acknowledges the 8-bit and the 16-bit interrupt; the values are not
  // needed.
  PortIn(Port(kDspReadStatusPort));
  PortIn(Port(kAck16BitPort));
  SbDetection.TransferState.store(0);
  if (SbDetection.InterruptLine.load() == kSbNone) {
    PortOut(kSlavePicCommand, kReadInServiceRegister);
    if (PortIn(kSlavePicCommand) != 0) {
      SbDetection.InterruptLine.store(kSlaveLine);
    } else {
      PortOut(kMasterPicCommand, kReadInServiceRegister);
      SbDetection.InterruptLine.store(static_cast<std::uint8_t>(HighestBit(PortIn(kMasterPicCommand))));
    }
  }
  // A slave interrupt is in service in both controllers, so both need the end-of-interrupt.
  if (SbDetection.InterruptLine.load() == kSlaveLine) PortOut(kSlavePicCommand, kEndOfInterrupt);
  PortOut(kMasterPicCommand, kEndOfInterrupt);
  if (const auto callback = SbDetection.CompletionCallback.load()) callback();
}

// At the program's end: the card's vector and both mask bytes as they were before. Only on the
// machine the handler was installed on.
void SbRestoreInterrupt() {
  if (saved.installedOn == nullptr || pc::Machine::current() != saved.installedOn) return;
  SetIntVector(saved.cardVectorNumber, saved.cardVector);
  PortOut(kSlavePicMask, saved.slaveMask);
  PortOut(kMasterPicMask, saved.masterMask);
  saved.installedOn = nullptr;
}

// One probe: a short reset, a one-sample transfer, the pause; true when an interrupt came.
bool Probe(std::uint16_t rate, std::uint8_t flags) {
  // InterruptLine has to be kSbNone on entry, or an earlier result would count as a hit.
  SbDspResetShort();
  SbStartTransfer(rate, kProbeBufferAddress, nullptr, kProbeLength, flags);
  BusyLoop(kProbePasses);
  return SbDetection.InterruptLine.load() != kSbNone;
}

void DetectIrqAndDma() {
  for (std::uint32_t i = 0; i < 4; ++i) devices::TheMachine().memory().write(kProbeBufferAddress + i, 0);
  // The vectors change before the masks open the lines, so the first interrupt already meets
  // SbInterrupt.
  for (std::size_t i = 0; i < kProbeVectors.size(); ++i) {
    saved.probeVectors[i] = GetIntVector(kProbeVectors[i]);
    SetIntVector(kProbeVectors[i], SbInterrupt);
  }
  const std::uint8_t masterMask = PortIn(kMasterPicMask);
  const std::uint8_t slaveMask = PortIn(kSlavePicMask);
  PortOut(kMasterPicMask, masterMask & kProbeMasterMask);
  PortOut(kSlavePicMask, slaveMask & kProbeSlaveMask);

  SbDetection.InterruptLine.store(kSbNone);
  bool found = false;
  // The record itself is the loop counter, because SbStartTransfer takes the channel from there;
  // leaving at the first hit keeps channel 1 or 3 in it.
  for (SbDetection.Dma8 = 1; SbDetection.Dma8 < 4; ++SbDetection.Dma8) {
    if (SbDetection.Dma8 == 2) SbDetection.Dma8 = 3;  // channel 2 belongs to the diskette
    if ((found = Probe(kProbeRate8Bit, 0))) break;
  }
  if (!found) {
    SbDetection.Dma8 = kSbNone;
  } else if (SbDetection.DspMajor == 4) {
    const std::uint8_t line8 = SbDetection.InterruptLine.load();
    // Forgotten for the 16-bit probes, so that they wait for their own interrupt; if none comes,
    // the 8-bit line is put back.
    SbDetection.InterruptLine.store(kSbNone);
    bool found16 = false;
    for (SbDetection.Dma16 = 5; SbDetection.Dma16 < 8; ++SbDetection.Dma16) {
      if ((found16 = Probe(kProbeRate16Bit, kFlag16Bit))) break;
    }
    if (!found16) {
      SbDetection.Dma16 = kSbNone;
      SbDetection.InterruptLine.store(line8);
    }
  }

  // Masks first, so the lines opened for the probes are back in their former state before the old
  // handlers return.
  PortOut(kSlavePicMask, slaveMask);
  PortOut(kMasterPicMask, masterMask);
  for (std::size_t i = 0; i < kProbeVectors.size(); ++i) SetIntVector(kProbeVectors[i], saved.probeVectors[i]);
  SbDspResetShort();
}

// The pauses are counted loops, not polls, so a port without a card takes the same time as one
// with it. The answer is looked for once.
bool ResetAnswers(std::uint16_t basePort) {
  PortOut(basePort + kDspResetPort, 1);
  BusyLoop(kResetHighPasses);
  PortOut(basePort + kDspResetPort, 0);
  BusyLoop(kResetLowPasses);
  PortIn(basePort + kDspReadStatusPort);
  return PortIn(basePort + kDspReadDataPort) == kDspResetAnswer;
}

// The handler stays on the card's line for the rest of the run.
void InstallCardInterrupt() {
  static const bool registered = std::atexit(SbRestoreInterrupt) == 0;
  (void)registered;
  saved.masterMask = PortIn(kMasterPicMask);
  saved.slaveMask = PortIn(kSlavePicMask);
  const std::uint8_t line = SbDetection.InterruptLine.load();
  std::uint16_t maskPort = kMasterPicMask;
  std::uint8_t maskBit = static_cast<std::uint8_t>(1u << (line & 7));
  saved.cardVectorNumber = static_cast<std::uint8_t>(line + 8);
  if (line == kSlaveLine) {
    saved.cardVectorNumber = 0x72;
    maskPort = kSlavePicMask;
    maskBit = 0x04;
    PortOut(kMasterPicMask, static_cast<std::uint8_t>(saved.masterMask & ~(1u << kCascadeLine)));
  }
  saved.cardVector = GetIntVector(saved.cardVectorNumber);
  SetIntVector(saved.cardVectorNumber, SbInterrupt);
  PortOut(maskPort, static_cast<std::uint8_t>(PortIn(maskPort) & ~maskBit));
  saved.installedOn = &devices::TheMachine();
}

}  // namespace

bool IsSoundBlasterBasePort(std::uint16_t port) {
  return std::find(kBasePorts.begin(), kBasePorts.end(), port) != kBasePorts.end();
}

void SbDetectionDefaults() {
  SbDetection.BasePort = 0x210;
  SbDetection.InterruptLine.store(kSbNone);
  SbDetection.Dma8 = kSbNone;
  SbDetection.Dma16 = kSbNone;
}

std::uint8_t DetectSoundBlaster() {
  SbDetection.InterruptLine.store(kSbNone);
  bool found = false;
  for (std::uint16_t basePort : kBasePorts) {
    if ((found = ResetAnswers(basePort))) {
      SbDetection.BasePort = basePort;
      break;
    }
  }
  if (!found) return SbDetection.DspMajor;

  // Leftover bytes would be taken for the version; the bound ends the loop on a port whose status
  // bit stays set.
  for (int i = 0; i < kMaxStaleBytes && (PortIn(Port(kDspReadStatusPort)) & kDspStatusBit); ++i) {
    PortIn(Port(kDspReadDataPort));
  }
  SbDspWrite(kDspGetVersion);
  SbDetection.DspMajor = SbDspRead();
  SbDetection.DspMinor = SbDspRead();
  DetectIrqAndDma();
  if (SbDetection.InterruptLine.load() == kSbNone) return SbDetection.DspMajor;
  InstallCardInterrupt();
  return SbDetection.DspMajor;
}

std::string_view SoundBlasterName(std::uint8_t dspMajor) {
  if (dspMajor == 0) return {};
  // Version 1 takes entry 0 and version 4 entry 3; higher ones share the last name.
  return kCardNames[std::min<std::size_t>(dspMajor, kCardNames.size()) - 1];
}
