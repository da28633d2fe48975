/*
 * Defines the step index shared by the bar editor's parts.
 */
#include "bars/bar_editor_broadcasts.h"

std::int16_t CursorStep = 0;
