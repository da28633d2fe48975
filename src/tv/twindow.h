#pragma once
// TWindow: a framed group with a title and a number that can be moved, zoomed, resized and
// closed as its flags allow. It takes cmClose (from its frame's close icon; inside a modal run
// it becomes cmCancel), cmZoom, Tab/Shift-Tab between its views and its number's Alt key
// (cmSelectWindowNum). Colours: the blue, cyan or grey window palette (`palette`).

#include <cstdint>
#include <string>
#include <string_view>

#include "tv/tgroup.h"

class TFrame;
class TScrollBar;

// flags
inline constexpr std::uint8_t wfMove = 0x01;
inline constexpr std::uint8_t wfGrow = 0x02;
inline constexpr std::uint8_t wfClose = 0x04;
inline constexpr std::uint8_t wfZoom = 0x08;
// palette
inline constexpr int wpBlueWindow = 0;
inline constexpr int wpCyanWindow = 1;
inline constexpr int wpGrayWindow = 2;
// number
inline constexpr int wnNoNumber = 0;
// standardScrollBar options (the same bits as TScrollBar's)
inline constexpr std::uint16_t sbHorizontal = 0x0000;
inline constexpr std::uint16_t sbVertical = 0x0001;
inline constexpr std::uint16_t sbHandleKeyboard = 0x0002;

class TWindow : public TGroup {
 public:
  TWindow(const TRect& bounds, std::string_view title, int number);

  virtual void close();  // destroys the window when valid(cmClose)
  virtual const std::string& getTitle(int maxSize);
  virtual void zoom();   // between its bounds and the owner's whole extent
  // A scroll bar on the frame: vertical on the right edge, horizontal on the bottom edge;
  // sbHandleKeyboard lets it take the arrow keys too (ofPostProcess). Inserted; returned.
  TScrollBar* standardScrollBar(std::uint16_t aOptions);

  void handleEvent(TEvent& event) override;
  TPalette getPalette() const override;
  void setState(std::uint16_t aState, bool enable) override;
  void sizeLimits(TPoint& min, TPoint& max) override;

  std::uint8_t flags = wfMove | wfGrow | wfClose | wfZoom;
  TRect zoomRect;
  int number;
  int palette = wpBlueWindow;
  TFrame* frame = nullptr;
  std::string title;

  static constexpr TPoint minWinSize{16, 6};
};
