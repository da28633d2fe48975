/*
 * Holds the program's one timer record, which starts with all countdowns at zero.
 */
#include "common/millisecond_timer_values.h"

MillisecondTimerValues MillisecondTimer;
