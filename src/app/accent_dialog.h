#pragma once
// The accent dialog "Betonung einstellen": accent on every n-th beat of every m beats. The
// accented beat never ends up greater than the cycle: a wrong pair is refused and asked for
// again, and cancelling then switches accents off. Accents sound only in the MIDI sound mode,
// which a notice says when they are on in another.

void RunAccentDialog();
