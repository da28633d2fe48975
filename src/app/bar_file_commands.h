#pragma once
// The commands that change bars of the current bar file: edit a new or the current bar in the
// bar editor, store the current bar or the pattern being played under a number the user
// chooses, delete the current bar. Each keeps BarIndex and BarDefinition in step with the file:
// after a store or a deletion the index is rebuilt and the current bar is read back from it.

class TBarPlayer;

// cmNewBar (isNew: a blank 16-step bar "neu"), cmEditBar and the load-bar dialog (the current
// bar). "~S~ichern" goes on to SaveBarAs; a cancel there or in the editor restores the bar as
// it was, its step count included, and the player's roll of it. True when a bar was stored.
bool EditBar(TBarPlayer& player, bool isNew);
// "Speichern als": asks for the number and, for one the file already has, whether to replace
// it; stores BarDefinition or (rolled) the pattern the player rolled last. True when a bar was
// written.
bool SaveBarAs(TBarPlayer& player, bool rolled);
// cmSaveBar: freezes the variation being played as a bar of fixed hits under a chosen number.
void SaveRolledBarAs(TBarPlayer& player);
// cmDeleteBar, once the dispatch has stopped playback and checked the lesson rule: deletes the
// current bar after the user's confirmation; the file's first bar becomes the current one.
void DeleteCurrentBar(TBarPlayer& player);
