/*
 * Copies the bar chosen in a list box into the input field.
 */
#include "app/tbarnumberinput.h"

#include "tv/commands.h"
#include "tv/tlistviewer.h"

namespace {

constexpr int kListTextLength = 30;

}  // namespace

void TBarNumberInput::handleEvent(TEvent& event) {
  TInputLine::handleEvent(event);
  if (event.what != evBroadcast || event.message.command != cmListItemSelected) return;
  auto* list = static_cast<TListViewer*>(event.message.infoPtr);
  // A list in another group is ignored, as its choice is not meant for this dialog's field.
  if (list == nullptr || list->owner != owner) return;
  std::string text = list->getText(list->focused, kListTextLength);
  // Setting data directly bypasses the typing limit, so the cut is made here.
  if (static_cast<int>(text.size()) > maxLen) text.resize(static_cast<std::size_t>(maxLen));
  data = text;
  selectAll(false);
  drawView();
  clearEvent(event);
}
