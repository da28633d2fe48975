/*
 * Defines the globals shared by the bar loading, printing and editing code.
 */
#include "bars/bar_definition.h"

BarRecord BarDefinition;
std::string BarFileName;
std::vector<std::string> BarIndex;
