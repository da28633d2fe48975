// klopf-render: a bar or a song of KLOPF rendered by the program itself, in virtual time, to a
// WAV file and, on request, a Standard MIDI File.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include "render_failure.h"
#include "render_options.h"
#include "renderer.h"
#include "sound/sound_mode.h"

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // a file size limit is a failed write, reported as one, not an end
  try {
    const RenderOptions options = ParseRenderOptions(argc, argv);
    if (options.help) {
      std::fputs(kRenderUsage, stdout);
      return 0;
    }
    if (options.version) {
      std::puts("klopf-render " KLOPF_VERSION);
      return 0;
    }
    const auto started = std::chrono::steady_clock::now();
    const RenderSummary summary = Render(options);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::string midi = options.midiPath.empty() ? "" : " and " + options.midiPath;
    // With an output on standard output, the summary goes beside the progress bar.
    std::FILE* summaryTo = options.wavPath == "-" || options.midiPath == "-" ? stderr : stdout;
    std::fprintf(summaryTo, "%s%s: %s, %llu steps in %s, %.3f s of audio, seed %u (rendered in %.2f s, %.0f x real time)\n",
                options.wavPath.c_str(), midi.c_str(), summary.what.c_str(),
                static_cast<unsigned long long>(summary.steps), std::string(SoundModeStatusText(summary.mode)).c_str(),
                summary.seconds, summary.seed, took, took > 0 ? summary.seconds / took : 0.0);
    return 0;
  } catch (const RenderError& e) {
    FailRender(e.what());
  }
}
