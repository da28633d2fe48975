#pragma once
// The environment variables that take the place of a DOS setup on the Linux host, with their
// choices and defaults: the one table that klopf --help prints, and that the help texts and
// the manual page are held to.

#include <span>
#include <string_view>

struct HostChoice {
  // As it is typed; a part in capitals stands for a value of the user's ("wav:PATH", "FILE").
  std::string_view value;
  std::string_view description;
};

struct HostVariable {
  std::string_view name;
  std::string_view what;
  std::span<const HostChoice> choices;
  // What the program takes when the variable is not set, written as a choice or a value; empty
  // when that is no value (the feature is off, or the terminal decides).
  std::string_view defaultValue;
};

std::span<const HostVariable> HostEnvironment();

// The literal part of a choice that a text must show: its leading lower-case letters and digits
// ("auto", "8"), with the colon where a value follows ("wav:", "alsa:"); empty for a choice
// that is a value of the user's alone ("FILE", "|COMMAND").
std::string_view ChoiceWord(std::string_view value);
