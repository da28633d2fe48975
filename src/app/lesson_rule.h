#pragma once
// Lesson bar files are read-only: a bar file whose name contains "LESSON" (upper case) refuses
// the commands that would change it.

#include <cstdint>
#include <string_view>

bool IsLessonFile(std::string_view barFileName);

// Refuses `command` with its message when a lesson file is loaded; true when refused.
bool RefusedByLessonRule(std::uint16_t command);
