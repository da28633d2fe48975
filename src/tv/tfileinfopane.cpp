/*
 * Keeps a copy of the last focused entry and paints it under the path. handleEvent stores the
 * record that a cmFileFocused broadcast carries and redraws; draw builds both lines in one buffer,
 * which is written out and then blanked for reuse. The dialog sets path and clears hasFile when it
 * lists a directory.
 */
#include "tv/tfileinfopane.h"

#include <cstdio>
#include <ctime>

#include "text/cp437.h"
#include "tv/tfilelist.h"

namespace {
// info pane
constexpr std::string_view cpInfoPane = paletteBytes("\x1E");
}  // namespace

// Broadcasts reach only views that ask for them; without this bit cmFileFocused would not arrive.
TFileInfoPane::TFileInfoPane(const TRect& bounds) : TView(bounds) { eventMask |= evBroadcast; }

TPalette TFileInfoPane::getPalette() const { return TPalette(cpInfoPane); }

void TFileInfoPane::draw() {
  const std::uint8_t color = mapColor(1);
  TDrawBuffer b;
  b.moveChar(0, ' ', color, size.x);
  // The end of a long path matters more than its start.
  std::string_view shown = path;
  if (static_cast<int>(shown.size()) > size.x - 2) shown.remove_prefix(shown.size() - static_cast<std::size_t>(size.x - 2));
  b.moveStr(1, shown, color);
  writeLine(0, 0, size.x, 1, b);

  b.moveChar(0, ' ', color, size.x);
  if (hasFile) {
    b.moveStr(1, file.name, color);
    char detail[64];
    if (file.directory) {
      std::snprintf(detail, sizeof detail, "%s", std::string("Verzeichnis"_cp437).c_str());
    } else {
      std::snprintf(detail, sizeof detail, "%llu", static_cast<unsigned long long>(file.size));
    }
    // At width 47 the size starts at column 17 and the date at 30, over whatever a longer name
    // wrote there.
    const int detailColumn = size.x - 30;
    if (detailColumn > 0) b.moveStr(detailColumn, detail, color);
    if (file.time != 0 && size.x > 18) {
      std::tm local{};
      localtime_r(&file.time, &local);
      char when[32];
      if (std::strftime(when, sizeof when, "%d.%m.%Y %H:%M", &local) > 0) b.moveStr(size.x - 17, when, color);
    }
  }
  for (int y = 1; y < size.y; ++y) writeLine(0, y, size.x, 1, b);
}

void TFileInfoPane::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  if (event.what == evBroadcast && event.message.command == cmFileFocused && event.message.infoPtr != nullptr) {
    // Copied, so the pane can redraw after the list has freed its records.
    file = *static_cast<const TSearchRec*>(event.message.infoPtr);
    hasFile = true;
    drawView();
  }
}
