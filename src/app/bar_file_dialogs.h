#pragma once
// The commands that switch the current bar file: load an existing one, or start a new one that
// holds the bar "014". Both choose the file in the file dialog and show the lesson text beside
// a file that has one.

class TBarPlayer;

// cmLoadBarFile: the chosen file becomes the current bar file with its first bar.
void LoadBarFile(TBarPlayer& player);
// cmNewBarFile: an existing name is loaded as by LoadBarFile; a new one (never a lesson file
// name) is created with the bar "014" of eight bass drum and eight snare strokes.
void NewBarFile(TBarPlayer& player);
