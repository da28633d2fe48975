#pragma once
// The tempo trainer: from TrainerStartTempo to TrainerEndTempo in steps of TrainerStep every
// TrainerEveryBars bars of a practice run, up or down, then holding. Its offset is how far it
// has come from its start tempo. A bar starts at the start tempo and moves with the offset, so
// a tempo key pressed meanwhile stays in what follows; a song's row plays at its own tempo
// plus the offset, the bars counted across the rows. The tempos it makes stay within 20..220.

#include <cstdint>

// The offset after `bars` bars of the run: 0, then one step more every TrainerEveryBars bars,
// until the end tempo is reached.
double TrainerOffset(std::int32_t bars);

// A practice run begins: nothing of the offset is in force yet; on a bar, Tempo becomes the
// start tempo.
void StartTrainer(bool setStartTempo);
// At the start of bar `bar` of the run: Tempo moves by what the offset has grown since.
void FollowTrainer(std::int32_t bar);
// A song row's tempo at bar `bar` of the run: with the trainer on, plus its offset.
double TrainedRowTempo(double rowTempo, std::int32_t bar);
