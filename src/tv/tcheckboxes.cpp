/*
 * Keeps the ticks as bits of the cluster's value: pressing item 3 flips 0x8.
 */
#include "tv/tcheckboxes.h"

void TCheckBoxes::draw() { drawBox(" [ ] ", " X"); }

bool TCheckBoxes::mark(int item) { return item >= 0 && item < 32 && ((value >> item) & 1U); }

void TCheckBoxes::press(int item) {
  if (item >= 0 && item < 32) value ^= 1U << item;
}
