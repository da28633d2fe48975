// Large user files: host time of the readers on files far beyond the shipped ones, made here in
// a scratch directory: a bar file of 20,000 bars of 16 steps (2.5 MB) indexed and its last bar
// loaded, and a text of 100,000 lines (5 MB) read by the text viewer and as the settings lines.
// Goal: each under 100 ms.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/ttextviewer.h"
#include "common/bar_definition.h"
#include "bars/bar_file.h"
#include "config/settings_lines.h"

namespace {

constexpr int kRuns = 11;
constexpr int kBars = 20000;
constexpr int kLines = 100000;

// Bar numbers of a digit and two letters, enough for kBars.
std::string BarNumber(int i) {
  static const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const int n = static_cast<int>(letters.size());
  return std::string{static_cast<char>('0' + i / (n * n)), letters[static_cast<std::size_t>(i / n % n)],
                     letters[static_cast<std::size_t>(i % n)]};
}

void WriteFile(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

double MedianMs(const std::function<void()>& action) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    action();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  std::string scratch = (std::filesystem::temp_directory_path() / "klopf-large-XXXXXX").string();
  if (::mkdtemp(scratch.data()) == nullptr) return 1;
  const std::string bars = scratch + "/BARS.TKT";
  const std::string text = scratch + "/TEXT.LES";
  std::string content;
  for (int i = 0; i < kBars; ++i) {
    content += BarNumber(i) + "  15 70009010701090101010901070109010\r\n        95001510950510109510151095101050\r\n"
               "        X X X X X X X X X X X X X X X X \r\n";
  }
  WriteFile(bars, content);
  content.clear();
  for (int i = 0; i < kLines; ++i) content += "Eine Zeile des Textes, die Zeile " + std::to_string(i) + "\r\n";
  WriteFile(text, content);

  BarFileName = bars;
  int indexed = 0;
  const double index = MedianMs([&] {
    BarIndex.reset();
    BuildBarIndex();
    indexed = BarIndex->count();
  });
  const double load = MedianMs([] {
    std::string number = BarNumber(kBars - 1);
    ReadBar(number);
  });
  int shown = 0;
  const double viewer = MedianMs([&] {
    TTextViewer viewer(TRect(0, 0, 78, 18), nullptr, nullptr, text);
    shown = viewer.lines.count();
  });
  std::size_t settings = 0;
  const double lines = MedianMs([&] {
    LoadSettingsLines(text);
    settings = SettingsLines.size();
  });
  std::filesystem::remove_all(scratch);
  std::printf("large files, median of %d runs (goal < 100 ms each):\n", kRuns);
  std::printf("  bar index of %d bars: %.1f ms; the last bar loaded: %.1f ms\n", indexed, index, load);
  std::printf("  text viewer, %d lines: %.1f ms; settings lines, %zu lines: %.1f ms\n", shown, viewer, settings, lines);
  return 0;
}
