#pragma once
// The text windows of the desktop: help files, the lesson text beside a bar file and the
// start settings file, each in its own TTextViewerWindow (not modal; several may be open).

#include <cstdint>
#include <string>
#include <string_view>

#include "tv/trect.h"

class TTextViewerWindow;

// Opens a viewer window on the file and makes it the focused window; a file that cannot be
// opened gives its box and no window (nullptr).
TTextViewerWindow* ShowTextFile(const TRect& bounds, std::string_view fileName);
// A help file in the help rectangle; nothing for an empty name.
void ShowHelpFile(std::string_view fileName);
// The help file of a help command (cmHelpGeneral .. cmHelpPractice); empty for another.
std::string_view HelpFileName(std::uint16_t command);
// The name of the lesson text of a bar file: its directory and base name with ".les".
std::string LessonTextName(std::string_view barFileName);
// The lesson text of a bar file when there is one; otherwise nothing happens.
void ShowLessonText(std::string_view barFileName);
// The start settings file KLOPF.INI.
void ShowStartSettings();
