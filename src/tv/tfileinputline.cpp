/*
 * Copies the entry focused in the file list into the input line, except while the line is
 * selected, so that browsing does not overwrite a name being typed.
 */
#include "tv/tfileinputline.h"

#include "tv/tfilelist.h"

TFileInputLine::TFileInputLine(const TRect& bounds, int aMaxLen) : TInputLine(bounds, aMaxLen) {
  eventMask |= evBroadcast;
}

void TFileInputLine::handleEvent(TEvent& event) {
  TInputLine::handleEvent(event);
  if (event.what == evBroadcast && event.message.command == cmFileFocused && !(state & sfSelected) &&
      event.message.infoPtr != nullptr) {
    const auto& rec = *static_cast<const TSearchRec*>(event.message.infoPtr);
    // Directory SRC with wildcard *.CPP becomes SRC\*.CPP.
    data = rec.directory ? rec.name + "\\" + wildCard : rec.name;
    if (static_cast<int>(data.size()) > maxLen) data.resize(static_cast<std::size_t>(maxLen));
    selectAll(false);
    drawView();
  }
}
