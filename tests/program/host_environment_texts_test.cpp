// The host settings as klopf --help prints them from its one table, and the texts that
// document them held to that table: the help texts' sources and the manual page name every
// variable they document with every choice, mark the default the program takes as the
// default and no other choice, and every VARIABLE=value any shipped text shows is a choice of
// that variable.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/host_command_line.h"
#include "app/host_environment.h"
#include "program_test_support.h"

namespace {

namespace fs = std::filesystem;
using program_test::ReadWholeFile;

const fs::path kSources = KLOPF_SOURCE_DIR;

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The manual page's lines without its font escapes, as a reader sees the words.
std::string WithoutFonts(std::string text) {
  static const std::regex fonts(R"(\\f[BIRP])");
  text = std::regex_replace(text, fonts, "");
  return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

bool IsWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Whether `line` shows `word` on its own: not inside a longer word, and a word without a colon
// not followed by a colon and a value ("alsa" is not the "alsa" of "alsa:CLIENT:PORT", but it
// is that of "alsa: a port").
bool Shows(const std::string& line, std::string_view word) {
  for (std::size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1)) {
    const bool before = at > 0 && IsWordCharacter(line[at - 1]);
    const std::size_t end = at + word.size();
    const bool value = end + 1 < line.size() && line[end] == ':' && line[end + 1] != ' ';
    const bool after = word.back() != ':' && end < line.size() && (IsWordCharacter(line[end]) || value);
    if (!before && !after) return true;
  }
  return false;
}

struct DocumentingText {
  fs::path path;
  std::string defaultMarker;
  bool manualPage;
  std::vector<std::string> documents;  // the variables it documents in full; empty: every one
};

// The lines of a variable's entry: in a help text from the line that begins with two blanks
// and the name up to the next line that is not indented further; in the manual page the lines
// after ".B NAME" up to the next request of a new paragraph or section.
std::vector<std::string> EntryOf(const std::vector<std::string>& lines, const HostVariable& variable, bool manualPage) {
  const std::string name(variable.name);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::vector<std::string> entry;
    if (manualPage && lines[i] == ".B " + name && i > 0 && lines[i - 1].rfind(".TP", 0) == 0) {
      for (std::size_t j = i + 1; j < lines.size() && lines[j].rfind(".TP", 0) != 0 && lines[j].rfind(".SH", 0) != 0 &&
                                  lines[j].rfind(".PP", 0) != 0;
           ++j) {
        entry.push_back(WithoutFonts(lines[j]));
      }
      return entry;
    }
    if (!manualPage && lines[i].rfind("  " + name + " ", 0) == 0) {
      entry.push_back(lines[i].substr(2 + name.size()));
      for (std::size_t j = i + 1; j < lines.size() && lines[j].rfind("   ", 0) == 0; ++j) entry.push_back(lines[j]);
      return entry;
    }
  }
  return {};
}

TEST(HostEnvironmentTextsTest, EveryDocumentedVariableHasEveryChoiceAndTheProgramsDefault) {
  const DocumentingText texts[] = {
      {kSources / "content" / "help" / "START.HLP.txt", "Vorgabe", false, {}},
      {kSources / "man" / "klopf.1", "default", true, {}},
      {kSources / "content" / "help" / "KLANG.HLP.txt", "Vorgabe", false, {"KLOPF_AUDIO", "KLOPF_MIDI"}},
  };
  for (const DocumentingText& text : texts) {
    const std::vector<std::string> lines = LinesOf(ReadWholeFile(text.path.string()));
    for (const HostVariable& variable : HostEnvironment()) {
      const std::string name(variable.name);
      if (!text.documents.empty() && std::find(text.documents.begin(), text.documents.end(), name) == text.documents.end()) {
        continue;
      }
      SCOPED_TRACE(text.path.filename().string() + ", " + name);
      const std::vector<std::string> entry = EntryOf(lines, variable, text.manualPage);
      ASSERT_FALSE(entry.empty()) << "no entry";
      for (const HostChoice& choice : variable.choices) {
        const std::string_view word = ChoiceWord(choice.value);
        if (word.empty()) continue;  // a value of the user's
        EXPECT_TRUE(std::any_of(entry.begin(), entry.end(), [&](const std::string& line) { return Shows(line, word); }))
            << "the choice " << word << " is missing";
      }
      const std::string_view defaultWord =
          ChoiceWord(variable.defaultValue).empty() ? variable.defaultValue : ChoiceWord(variable.defaultValue);
      bool marked = false;
      for (const std::string& line : entry) {
        if (line.find(text.defaultMarker) == std::string::npos) continue;
        marked = marked || (!defaultWord.empty() && Shows(line, defaultWord));
        for (const HostChoice& choice : variable.choices) {
          const std::string_view word = ChoiceWord(choice.value);
          if (!word.empty() && word != defaultWord) {
            EXPECT_FALSE(Shows(line, word)) << "marked as the default: " << line;
          }
        }
      }
      if (!variable.defaultValue.empty()) {
        EXPECT_TRUE(marked) << "the default " << variable.defaultValue << " is not marked";
      }
    }
  }
}

// Anywhere in the shipped texts, "VARIABLE=value" shows a choice of that variable, and where the
// line calls it the default, it is the program's default.
TEST(HostEnvironmentTextsTest, EverySettingAShippedTextShowsIsAChoiceOfItsVariable) {
  std::vector<fs::path> paths = {kSources / "man" / "klopf.1", kSources / "man" / "klopf-render.1"};
  for (const char* folder : {"help", "lessons", "bars"}) {
    for (const auto& entry : fs::directory_iterator(kSources / "content" / folder)) {
      if (entry.path().extension() == ".txt") paths.push_back(entry.path());
    }
  }
  int settingsSeen = 0;
  for (const fs::path& path : paths) {
    for (const std::string& line : LinesOf(WithoutFonts(ReadWholeFile(path.string())))) {
      for (const HostVariable& variable : HostEnvironment()) {
        const std::string prefix = std::string(variable.name) + "=";
        for (std::size_t at = line.find(prefix); at != std::string::npos; at = line.find(prefix, at + 1)) {
          if (at > 0 && IsWordCharacter(line[at - 1])) continue;  // the end of a longer name
          std::string value = line.substr(at + prefix.size());
          value = value.substr(0, value.find_first_of(" ,;)"));
          value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
          ++settingsSeen;
          SCOPED_TRACE(path.filename().string() + ": " + line);
          const bool anyValue = std::any_of(variable.choices.begin(), variable.choices.end(),
                                            [](const HostChoice& c) { return ChoiceWord(c.value).empty(); });
          const bool isChoice = std::any_of(variable.choices.begin(), variable.choices.end(), [&](const HostChoice& c) {
            const std::string_view word = ChoiceWord(c.value);
            return !word.empty() && (word.back() == ':' ? value.rfind(word, 0) == 0 : value == word);
          });
          EXPECT_TRUE(isChoice || anyValue) << value << " is no choice of " << variable.name;
          if (line.find("Vorgabe") != std::string::npos || line.find("default") != std::string::npos) {
            EXPECT_EQ(value, variable.defaultValue) << "called the default";
          }
        }
      }
    }
  }
  EXPECT_GT(settingsSeen, 5);
}

// --help prints every variable of the table with every choice on a line of its own, within 80
// columns.
TEST(HostEnvironmentTextsTest, HelpPrintsEveryVariableAndChoiceOfTheTable) {
  std::ostringstream out, err;
  const char* argv[] = {"klopf", "--help"};
  ASSERT_EQ(HandleHostCommandLine(2, argv, out, err), 0);
  const std::vector<std::string> lines = LinesOf(out.str());
  for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
  for (const HostVariable& variable : HostEnvironment()) {
    const std::string name(variable.name);
    const auto head = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind("  " + name + " ", 0) == 0; });
    ASSERT_NE(head, lines.end()) << name;
    for (const HostChoice& choice : variable.choices) {
      const std::string start = std::string(19, ' ') + std::string(choice.value) + " ";
      EXPECT_NE(std::find_if(head + 1, lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }), lines.end())
          << name << " " << choice.value;
    }
  }
}

}  // namespace
