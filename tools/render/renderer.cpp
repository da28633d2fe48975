#include "renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>

#include "app/shipped_file.h"
#include "app/sound_dialog.h"
#include "common/bar_definition.h"
#include "bars/bar_file.h"
#include "common/text_file.h"
#include "common/user_messages.h"
#include "config/first_start.h"
#include "config/settings_lines.h"
#include "config/start_settings.h"
#include "devices/device_access.h"
#include "dos/dos_files.h"
#include "dos/dos_random.h"
#include "dos/user_program_dir.h"
#include "host/audio/audio_sink.h"
#include "text/cp437.h"
#include "clocked_midi_file.h"
#include "dos/midi_clock.h"
#include "midi_step_recorder.h"
#include "output_file.h"
#include "host/terminal/pc_key_codes.h"
#include "pc/blaster_settings.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "playback/midi_clock_playback.h"
#include "playback/millisecond_timer.h"
#include "playback/playback_commands.h"
#include "common/playback_state.h"
#include "common/practice_settings.h"
#include "playback/practice_steps.h"
#include "playback/step_time.h"
#include "playback/tbar_player.h"
#include "progress_bar.h"
#include "render_failure.h"
#include "sound/card_voice_outputs.h"
#include "sound/fatal_error.h"
#include "sound/fm_rhythm.h"
#include "sound/play_voice.h"
#include "sound/sb_detection.h"
#include "sound/sound_mode.h"
#include "songs/song_file.h"
#include "songs/song_playback.h"
#include "songs/song_table.h"

namespace {

constexpr std::uint64_t kCountInSteps = 8;
// A WAV file counts its data in 32 bits: 16-bit mono at 48 kHz holds a little over 12 hours.
constexpr pc::EmuTime kLongestWav = pc::EmuTime{12} * 3600 * pc::kNanosPerSecond;
constexpr const char* kTooLong = "longer than a WAV file holds (12 hours)";

std::string OneLine(std::string_view text) {
  std::string line = cp437::toUtf8(text);
  for (char& c : line) {
    if (c == '\n') c = ' ';
  }
  return line;
}

// The program's messages would be boxes on the desktop; here each one ends the render. What
// it goes on with after a notice (a sample that is not what it should be), the render goes on
// with too, after a warning.
void FailOnProgramMessages() {
  SetMessageReporter([](MessageKind, std::string_view text) { FailRender(OneLine(text)); });
  SetFatalShutdown([] { FailRender("the program ended the render"); });
  SetNoticeKeeper([](std::string_view text) { std::fprintf(stderr, "klopf-render: warning: %s\n", OneLine(text).c_str()); });
}

// A virtual-time PC with the devices of the host settings; its card's MIDI port sounds through
// the built-in synthesizer, since the WAV file is where the render's sound goes.
void SwitchOnMachine() {
  ::setenv("KLOPF_MIDI", "synth", 1);
  pc::MachineConfig config = pc::MachineConfig::fromEnvironment();
  config.clock = pc::ClockMode::Virtual;
  config.audio = "null";  // until the first step: the start-up's hardware waits are no part of the render
  devices::UseMachine(std::make_unique<pc::Machine>(config));
}

constexpr std::uint32_t kTextScreen = 0xB8000;
constexpr std::size_t kScreenCells = 80 * 25;
constexpr std::string_view kSettingsNotice = "Fehler in klopf.ini : ";

// A bad value in klopf.ini is a notice on the text screen that waits for Return, and then the
// program goes on with that setting's default. The render answers each notice with Return and
// repeats it on stderr as a warning.
void ReadStartSettingsWithWarnings() {
  pc::Machine& machine = devices::TheMachine();
  pc::Keyboard* keyboard = machine.find<pc::Keyboard>();
  for (std::size_t i = 0; keyboard != nullptr && i < pc::Keyboard::kCapacity; ++i) keyboard->push(host::pc_keys::kEnter);
  ReadStartSettings(kSettingsFileName);
  while (keyboard != nullptr && keyboard->pop()) {
  }
  std::string screen;
  for (std::size_t cell = 0; cell < kScreenCells; ++cell) {
    screen.push_back(static_cast<char>(machine.memory().read(kTextScreen + 2 * static_cast<std::uint32_t>(cell))));
  }
  for (std::size_t at = screen.find(kSettingsNotice); at != std::string::npos; at = screen.find(kSettingsNotice, at + 1)) {
    std::string notice = screen.substr(at, (at / 80 + 1) * 80 - at);
    notice.erase(notice.find_last_not_of(std::string(" \0", 2)) + 1);
    std::fprintf(stderr, "klopf-render: warning: %s (its default is taken)\n", cp437::toUtf8(notice).c_str());
  }
}

// klopf.ini as the program reads it; without one, the values of a first start with the
// emulated card found.
void ReadSettings() {
  ClearSettingsLines();
  SbDetectionDefaults();
  FmSetup();
  InstallCardVoiceOutputs();
  if (TextFileExists(kSettingsFileName)) {
    ReadStartSettingsWithWarnings();
    if (BarFileName.empty()) BarFileName = "config.tkt";  // klopf.ini names no bar file
    return;
  }
  SetFirstStartSettings();
  if (const auto card = pc::BlasterSettings::fromEnvironment()) {
    StartSettings.SbPort = card->port;
    StartSettings.SbIrq = static_cast<std::uint8_t>(card->irq);
    StartSettings.SbDma = static_cast<std::uint8_t>(card->dma8);
    StartSettings.MidiVocOk = true;
  }
}

// The program holds file names in CP437, the terminal and the command line in UTF-8.
std::string ShownBarFileName() { return cp437::toUtf8(BarFileName); }

// A bar that is not in the bar file is refused before anything is written; the bar is read
// as playback reads it, and its step count given back.
std::uint64_t CheckBar(std::string number, const std::string& where) {
  TextFile file;
  if (!OpenTextFile(file, BarFileName, false)) throw RenderError("cannot read the bar file " + ShownBarFileName());
  BarLines lines;
  const bool found = FindBar(file, number, lines);
  CloseTextFile(file);
  if (!found) throw RenderError(where + "bar " + number + " is not in the bar file " + ShownBarFileName());
  BarDefinition.BarNumber = number;
  ReadBar(BarDefinition.BarNumber);
  return static_cast<std::uint64_t>(BarDefinition.LastStep) + 1;
}

// What is played, how many steps it has, and the program's loop that plays it.
struct Piece {
  std::string what;
  std::uint64_t steps = 0;
  double leastMs = 0;  // the steps' times at their tempi: the audio lasts at least this
  std::function<void(TBarPlayer&)> play;
};

// The fastest tempo a piece at `tempo` reaches: the trainer may take it up to its end tempo.
double FastestTempo(double tempo, const RenderOptions& options) {
  if (!options.trainer) return tempo;
  return std::min(tempo + std::max(options.trainerEnd - options.trainerStart, 0), kMaxTempo);
}

Piece BarPiece(const RenderOptions& options) {
  Piece piece;
  const std::uint64_t steps = static_cast<std::uint64_t>(options.bars) * CheckBar(options.bar, "");
  piece.what = "bar " + options.bar + " of " + ShownBarFileName();
  piece.steps = steps + (options.countIn ? kCountInSteps : 0);
  const double tempo = options.trainer ? options.trainerStart : options.tempo;
  piece.leastMs = static_cast<double>(piece.steps) * StepTimeMs(FastestTempo(tempo, options), kStartStepTimeMs);
  piece.play = [steps](TBarPlayer& player) {
    StartPlayback(player);  // the count-in, when it is on
    for (std::uint64_t step = 0; step < steps; ++step) PlayNextStep(player);
  };
  return piece;
}

// Every row's bar must be in the bar file; the rows play as song playback plays them.
Piece SongPiece(const RenderOptions& options) {
  if (!ReadSongFile(cp437::fromUtf8(options.song))) throw RenderError("cannot read the song file " + options.song);
  const std::size_t rows = SongLength();
  if (rows == 0) throw RenderError("the song file " + options.song + " has no rows");
  Piece piece;
  double tempo = options.tempo;
  for (std::size_t r = 0; r < rows; ++r) {
    const SongRow& row = SongTable[r];
    const std::uint64_t barSteps = CheckBar(row.Bar, "song " + options.song + " row " + std::to_string(r + 1) + ": ");
    const std::uint64_t rowSteps = static_cast<std::uint64_t>(std::max<int>(row.Repetitions, 0)) * barSteps;
    if (row.Tempo > 0) tempo = std::min<double>(row.Tempo, kMaxTempo);
    piece.steps += rowSteps;
    piece.leastMs += static_cast<double>(rowSteps) * StepTimeMs(FastestTempo(tempo, options), kStartStepTimeMs);
  }
  piece.what = "song " + options.song + " (" + std::to_string(rows) + " rows) of " + ShownBarFileName();
  piece.play = [](TBarPlayer& player) { PlaySong(player); };
  return piece;
}

void ApplyPlaybackOptions(const RenderOptions& options) {
  SetPlaybackStartValues();
  PlaybackSettings.Tempo = options.tempo;
  PlaybackSettings.Repetitions = static_cast<std::int16_t>(options.repetitions);
  PlaybackSettings.DbOn = options.db;
  PlaybackSettings.Simultaneous = options.simultaneous;
  PlaybackSettings.HumanError = static_cast<std::int16_t>(options.humanError);
  PlaybackSettings.CountIn = options.countIn;
  PlaybackSettings.AccentBeat = static_cast<std::int16_t>(options.accentBeat);
  PlaybackSettings.AccentCycle = static_cast<std::int16_t>(options.accentCycle);
  PracticeSettings = PracticeSettingsRecord{};
  PracticeSettingsRecord& practice = PracticeSettings;
  practice.SwingPercent = static_cast<std::uint8_t>(options.swing);
  if (options.clickEvery > 0) {
    practice.ClickOn = true;
    practice.ClickEvery = static_cast<std::uint8_t>(options.clickEvery);
  }
  if (options.trainer) {
    practice.TrainerOn = true;
    practice.TrainerStartTempo = static_cast<std::int16_t>(options.trainerStart);
    practice.TrainerEndTempo = static_cast<std::int16_t>(options.trainerEnd);
    practice.TrainerStep = static_cast<std::int16_t>(options.trainerStep);
    practice.TrainerEveryBars = static_cast<std::int16_t>(options.trainerEveryBars);
  }
  if (options.gapPlayBars > 0) {
    practice.GapOn = true;
    practice.GapPlayBars = static_cast<std::int16_t>(options.gapPlayBars);
    practice.GapSilentBars = static_cast<std::int16_t>(options.gapSilentBars);
  }
}

std::uint32_t DrawSeed() { return std::random_device{}(); }

}  // namespace

RenderSummary Render(const RenderOptions& options) {
  RenderSummary summary;
  FailOnProgramMessages();
  // Installed, the render reads what the installed klopf uses: a name that is not in the
  // current directory is read from the per-user program directory.
  std::string userProgramDir, error;
  if (!dos::PrepareUserProgramDir(IsContentChecked, userProgramDir, error)) throw RenderError(error);
  dos::SetReadFallbackDirectory(userProgramDir);
  SwitchOnMachine();
  ReadSettings();
  if (!options.barFile.empty()) BarFileName = cp437::fromUtf8(options.barFile).substr(0, 79);
  if (options.mode != 0) SoundMode = options.mode;
  summary.mode = SoundMode;

  ApplyPlaybackOptions(options);
  const Piece piece = options.song.empty() ? BarPiece(options) : SongPiece(options);
  summary.what = piece.what;
  if (piece.leastMs * pc::kNanosPerMs > static_cast<double>(kLongestWav)) throw RenderError(kTooLong);
  OutputFile wav(options.wavPath);
  std::optional<OutputFile> midi;
  if (!options.midiPath.empty()) midi.emplace(options.midiPath);

  summary.seed = options.seed ? *options.seed : DrawSeed();
  dos::SetRandomSeed(summary.seed);
  TBarPlayer player(BarDefinition.LastStep);

  pc::Machine& machine = devices::TheMachine();
  InstallMillisecondTimer();
  WaitForInterrupt();  // the BIOS period running at install ends; from here the timer ticks at 1 kHz
  WaitForInterrupt();
  StartSoundModeDevices();

  // A write that fails (a full disk, a file size limit) ends the render at once.
  const auto failed = [](const std::string& what) { FailRender(what); };
  std::string wavError;
  auto wavSink = host::makeWavAudioSink(wav.takeDescriptor(), wav.name(), failed, wavError);
  if (!wavSink) throw RenderError(wavError);
  machine.replaceAudioSink(std::move(wavSink));
  const pc::EmuTime origin = machine.now();
  std::unique_ptr<MidiStepRecorder> recorder;
  ClockedMidiFile* clocked = nullptr;  // the recorder's, with --clock
  if (midi) {
    try {
      if (options.clock) {
        std::string error;
        auto sink = host::makeMidiFileSink(host::FileDescriptor(midi->takeDescriptor()), midi->name(), failed, error);
        if (!sink) throw std::runtime_error(error);
        auto file = std::make_unique<ClockedMidiFile>(std::move(sink), origin);
        clocked = file.get();
        recorder = std::make_unique<MidiStepRecorder>(std::move(file), origin);
        dos::SendMidiClockTo([clocked](const host::MidiClockPlan& plan) { clocked->plan(plan); });
      } else {
        recorder = std::make_unique<MidiStepRecorder>(midi->takeDescriptor(), midi->name(), failed, origin);
      }
    } catch (const std::exception& e) {
      throw RenderError(e.what());
    }
  }
  ProgressBar progress(piece.steps);
  SetVoiceObserver([&](std::uint8_t code) {
    if (machine.now() - origin > kLongestWav) FailRender(kTooLong);
    if (recorder) recorder->voiceSounded(code, machine.now());
    if (clocked) clocked->writeBefore(machine.now() - origin);
    progress.stepPlayed();
  });

  const std::uint64_t stepsBefore = StepOnsetsPlayed();  // a gap bar's steps sound nothing but count
  piece.play(player);
  summary.steps = StepOnsetsPlayed() - stepsBefore;
  while (MillisecondTimer.StepCountdown.load() != 0) WaitForInterrupt();  // the last step lasts its time
  const pc::EmuTime end = machine.now();
  MidiClockStops(false, true);  // a bar's run ends with its last step; a song has stopped its own
  dos::SendMidiClockTo(nullptr);

  SetVoiceObserver(nullptr);
  if (recorder) recorder->finish(end);
  machine.finishAudio();
  StopSoundModeDevices();
  RemoveMillisecondTimer();
  SetMessageReporter(nullptr);
  SetFatalShutdown(nullptr);
  SetNoticeKeeper(nullptr);
  devices::UseMachine(nullptr);
  summary.seconds = static_cast<double>(end - origin) / pc::kNanosPerSecond;

  if (wav.replaces()) {
    const std::uintmax_t expectedWavBytes = 44 + 2 * static_cast<std::uintmax_t>(std::llround(summary.seconds * host::Mixer::kSampleRate));
    std::error_code error;
    const std::uintmax_t wavBytes = std::filesystem::file_size(wav.temporaryPath(), error);
    if (error || wavBytes + 2 < expectedWavBytes) throw RenderError("cannot write " + wav.name() + ": the disk took only part of it");
  }
  if (midi) midi->commit();
  wav.commit();
  return summary;
}
