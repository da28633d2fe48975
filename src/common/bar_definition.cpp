/*
 * Holds the single definitions of the header's shared bar globals.
 */
#include "common/bar_definition.h"

BarRecord BarDefinition;
std::string BarFileName;
std::unique_ptr<TStringCollection> BarIndex;
