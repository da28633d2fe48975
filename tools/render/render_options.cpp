/*
 * Turns the command line into a checked RenderOptions, or throws a RenderError whose text says
 * what was wrong. One pass over the arguments converts and range-checks values as they come and
 * sets bare words aside. Rules that involve several options wait until that pass is over, so the
 * order of the arguments doesn't matter to them. The helpers throw rather than return a status, so
 * a half-filled RenderOptions never reaches the caller.
 */
#include "render_options.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "common/playback_state.h"
#include "sound/sound_mode.h"

// The ranges and defaults here are typed by hand: they repeat the limits in ParseRenderOptions and
// the initial values in RenderOptions, and must change along with them.
const char* const kRenderUsage =
    "Usage: klopf-render [--bar-file FILE] [--bar NUMBER | --song FILE.sng] [--bars N] [--tempo T]\n"
    "                    [--repetitions N] [--mode voc|fm|speaker|midi|speaker-voc] [--db]\n"
    "                    [--simultaneous] [--human-error MS] [--count-in] [--accent BEAT/CYCLE]\n"
    "                    [--click N] [--swing PERCENT] [--trainer START/END/STEP/BARS]\n"
    "                    [--gap PLAY/SILENT] [--seed N] [--midi OUT.mid [--clock]] OUT.wav\n"
    "       klopf-render --help | --version\n"
    "Renders a bar or a song of KLOPF in the current directory to a WAV file (48 kHz, 16 bits,\n"
    "mono) and, with --midi, a Standard MIDI File of the drums (channel 10). Defaults: the bar\n"
    "file and sound mode of klopf.ini, bar 014, 8 bars, tempo 80, 4 repetitions.\n"
    "Practice: --click N clicks on the first step of every N (1..16); --swing PERCENT gives the\n"
    "first step of each pair of steps that share of the two (50..75, 50 is straight); --trainer\n"
    "plays a bar from START to END (20..220) in steps of STEP every BARS bars and adds that to\n"
    "each row's tempo of a song (--tempo then plays no part for a bar); --gap plays PLAY bars,\n"
    "then keeps time silently for SILENT bars, again and again. --clock writes the MIDI clock (24\n"
    "to a quarter note) with Start and Stop into the MIDI file as well.\n";

namespace {

struct ModeName {
  std::string_view name;
  std::int16_t mode;
};
// A new mode also has to be added to the usage text and to the message in Mode, which spell the
// names out.
constexpr ModeName kModeNames[] = {
    {"voc", smVoc}, {"fm", smFm}, {"speaker", smSpeaker}, {"midi", smMidi}, {"speaker-voc", smSpeakerVoc}};

// Both limits are inclusive. from_chars skips no blanks and takes no plus sign, and it stops at
// the first character that doesn't fit, so the comparison of end refuses "8x". Empty text and
// overflow come back as an error code. long long holds the top seed, 4294967295.
long long WholeNumber(std::string_view option, std::string_view text, long long low, long long high) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    throw RenderError(std::string(option) + " takes a whole number from " + std::to_string(low) + " to " +
                      std::to_string(high) + ", not \"" + std::string(text) + "\"");
  }
  return value;
}

// Fractions such as 92.5 are accepted. from_chars also reads "nan", for which every comparison is
// false; the range test is therefore written as a negated "inside", which refuses it, where "below
// or above" would let it through.
double Tempo(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The options dialog's range: what the program plays, the render plays.
  if (error != std::errc() || end != text.data() + text.size() || !(value >= kLowestEnteredTempo && value <= kMaxTempo)) {
    throw RenderError("--tempo takes a tempo from 1 to 220, not \"" + std::string(text) + "\"");
  }
  return value;
}

std::int16_t Mode(std::string_view text) {
  for (const ModeName& m : kModeNames) {
    if (m.name == text) return m.mode;
  }
  throw RenderError("--mode takes voc, fm, speaker, midi or speaker-voc, not \"" + std::string(text) + "\"");
}

// The whole numbers of a value written as A/B/..., each in its range.
struct Part {
  // Joined to the option for the error text, as in "--trainer's step".
  const char* name;
  long long low, high;
  // Points into the caller's RenderOptions, which must outlive the call.
  int* target;
};
// The count is checked before any conversion, which keeps the index into pieces in range. Empty
// pieces are kept: "4//4" is three pieces and fails for --gap by its count, while "4/" is two and
// fails in WholeNumber.
void SlashedNumbers(std::string_view option, std::string_view text, std::string_view form, std::initializer_list<Part> parts) {
  std::vector<std::string_view> pieces;
  for (std::size_t at = 0;;) {
    const std::size_t slash = text.find('/', at);
    pieces.push_back(text.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at));
    if (slash == std::string_view::npos) break;
    // After a trailing slash this equals the text's size, which substr still allows; it yields an
    // empty last piece.
    at = slash + 1;
  }
  if (pieces.size() != parts.size()) {
    throw RenderError(std::string(option) + " takes " + std::string(form) + ", not \"" + std::string(text) + "\"");
  }
  std::size_t index = 0;
  for (const Part& part : parts) {
    *part.target = static_cast<int>(WholeNumber(std::string(option) + "'s " + part.name, pieces[index++], part.low, part.high));
  }
}

void Accent(std::string_view text, RenderOptions& options) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) throw RenderError("--accent takes BEAT/CYCLE, e.g. 1/4, not \"" + std::string(text) + "\"");
  // The cycle is read first because it is the upper limit for the beat: "5/4" sets the cycle to 4
  // and then refuses beat 5. A second slash, as in "1/4/2", leaves "4/2" here, which is no whole
  // number.
  options.accentCycle = static_cast<int>(WholeNumber("--accent's cycle", text.substr(slash + 1), 2, 32));
  options.accentBeat = static_cast<int>(WholeNumber("--accent's beat", text.substr(0, slash), 1, options.accentCycle));
}

}  // namespace

RenderOptions ParseRenderOptions(int argc, const char* const* argv) {
  RenderOptions options;
  std::vector<std::string_view> rest;
  // Needed because a value equal to its default looks like no value: "--bars 8" with --song must
  // still be refused.
  bool barGiven = false, barsGiven = false, repetitionsGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Only two dashes make an option, so "-x" counts as a file name, and so does an empty
    // argument.
    if (arg.size() < 2 || arg.substr(0, 2) != "--") {
      rest.push_back(arg);
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;
    // Splits at the first equals sign, so the value may contain more of them: "--midi=a=b.mid"
    // names "a=b.mid".
    if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    // Without an inline value this moves the loop's i on, so the argument isn't parsed again; call
    // it once per option. The next argument is taken whatever it looks like: "--midi --db" names a
    // file "--db".
    auto value = [&]() -> std::string_view {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= argc) throw RenderError(std::string(name) + " needs a value");
      return argv[++i];
    };
    auto flag = [&](bool& target) {
      if (inlineValue) throw RenderError(std::string(name) + " takes no value");
      target = true;
    };
    // A repeated option overwrites the earlier value. Where 0 means "off" in RenderOptions, as for
    // the click, the range starts at 1.
    if (name == "--help") flag(options.help);
    else if (name == "--version") flag(options.version);
    else if (name == "--bar-file") options.barFile = value();
    else if (name == "--bar") options.bar = value(), barGiven = true;
    else if (name == "--song") options.song = value();
    else if (name == "--bars") options.bars = static_cast<int>(WholeNumber(name, value(), 1, 1000000)), barsGiven = true;
    else if (name == "--tempo") options.tempo = Tempo(value());
    else if (name == "--repetitions")
      options.repetitions = static_cast<int>(WholeNumber(name, value(), 1, 8)), repetitionsGiven = true;
    else if (name == "--mode") options.mode = Mode(value());
    else if (name == "--db") flag(options.db);
    else if (name == "--simultaneous") flag(options.simultaneous);
    else if (name == "--human-error") options.humanError = static_cast<int>(WholeNumber(name, value(), 0, 20));
    else if (name == "--count-in") flag(options.countIn);
    else if (name == "--accent") Accent(value(), options);
    else if (name == "--click") options.clickEvery = static_cast<int>(WholeNumber(name, value(), 1, 16));
    else if (name == "--swing") options.swing = static_cast<int>(WholeNumber(name, value(), 50, 75));
    else if (name == "--trainer") {
      options.trainer = true;
      // The numbers are checked singly, not against one another, so 120/80/2/4 passes.
      SlashedNumbers(name, value(), "START/END/STEP/BARS, e.g. 80/120/2/4",
                     {{"start", 20, 220, &options.trainerStart}, {"end", 20, 220, &options.trainerEnd},
                      {"step", 1, 200, &options.trainerStep}, {"bars", 1, 1000, &options.trainerEveryBars}});
    } else if (name == "--gap")
      SlashedNumbers(name, value(), "PLAY/SILENT, e.g. 4/4",
                     {{"play", 1, 1000, &options.gapPlayBars}, {"silent", 1, 1000, &options.gapSilentBars}});
    else if (name == "--seed") options.seed = static_cast<std::uint32_t>(WholeNumber(name, value(), 0, 0xFFFFFFFFLL));
    else if (name == "--midi") options.midiPath = value();
    else if (name == "--clock") flag(options.clock);
    else throw RenderError("unknown option " + std::string(name) + "; see klopf-render --help");
  }
  // Help and version need no output file, so they leave before the checks below; a bad option in
  // the loop has thrown by then all the same.
  if (options.help || options.version) return options;
  // The default "014" passes, so this only stops a bar that was given. Characters are counted, not
  // digits.
  if (options.bar.empty() || options.bar.size() > 3) throw RenderError("--bar takes a bar number of 1 to 3 characters");
  // --tempo stays allowed with a song: it holds until a row brings its own tempo.
  if (!options.song.empty()) {
    if (barGiven) throw RenderError("--bar and --song exclude each other");
    if (barsGiven || repetitionsGiven) throw RenderError("a song's rows give its bars and repetitions: no --bars or --repetitions with --song");
    if (options.countIn) throw RenderError("song playback has no count-in: no --count-in with --song");
  }
  if (rest.size() != 1) throw RenderError(rest.empty() ? "no output file given (OUT.wav); see klopf-render --help"
                                                       : "one output file only, not \"" + std::string(rest[1]) + "\"");
  options.wavPath = rest[0];
  // Must come before the comparison with midiPath, where empty means no MIDI file: two empty names
  // would otherwise be reported as a clash.
  if (options.wavPath.empty()) throw RenderError("the output file name is empty");
  if (options.midiPath == options.wavPath) throw RenderError("--midi must name another file than the WAV");
  if (options.clock && options.midiPath.empty()) throw RenderError("--clock writes into the MIDI file: it needs --midi OUT.mid");
  return options;
}
