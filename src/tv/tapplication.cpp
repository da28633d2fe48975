/*
 * Adds window arranging to the program's event handling: the base class sees each event first, and
 * a tile or cascade command it leaves uncleared is carried out on the desktop's full extent.
 */
#include "tv/tapplication.h"

#include "tv/tdesktop.h"

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

void TApplication::handleEvent(TEvent& event) {
  TProgram::handleEvent(event);
  if (event.what != evCommand) return;
  switch (event.message.command) {
    case cmTile:
      tile();
      clearEvent(event);
      break;
    case cmCascade:
      cascade();
      clearEvent(event);
      break;
    default:
      break;
  }
}

void TApplication::tile() {
  if (deskTop) deskTop->tile(deskTop->getExtent());
}

void TApplication::cascade() {
  if (deskTop) deskTop->cascade(deskTop->getExtent());
}
