#pragma once
// TView: a rectangle of the screen that draws itself and handles events. Views live in groups
// (TGroup, owner): the owner holds its views in insertion order, which is both the tab order
// and the Z-order (a later view lies in front of an earlier one), and owns them.
//
// A view draws only through writeLine/writeBuf/writeChar/writeStr with colours mapped through
// the palettes of its owners (getColor, mapColor): what it writes is clipped to its owners and
// to the views in front of it and goes straight to video memory, or is held back while an
// owner is locked (TGroup::lock). Behaviour lives in the virtual hooks draw, handleEvent,
// getPalette, setState, valid, and the data transfer dataSize/getData/setData (TDataRecord).

#include <bitset>
#include <cstdint>
#include <string_view>

#include "tv/commands.h"
#include "tv/event.h"
#include "tv/tdatarecord.h"
#include "tv/tdrawbuffer.h"
#include "tv/tpalette.h"
#include "tv/trect.h"

class TGroup;

// options
inline constexpr std::uint16_t ofSelectable = 0x0001;
inline constexpr std::uint16_t ofTopSelect = 0x0002;   // selecting it brings it to the front
inline constexpr std::uint16_t ofFirstClick = 0x0004;  // the click that selects it is also handled
inline constexpr std::uint16_t ofFramed = 0x0008;
inline constexpr std::uint16_t ofPreProcess = 0x0010;   // sees focused events before the focused view
inline constexpr std::uint16_t ofPostProcess = 0x0020;  // and after it
inline constexpr std::uint16_t ofBuffered = 0x0040;
inline constexpr std::uint16_t ofTileable = 0x0080;
inline constexpr std::uint16_t ofCenterX = 0x0100;  // centred in its owner on insertion
inline constexpr std::uint16_t ofCenterY = 0x0200;
inline constexpr std::uint16_t ofCentered = 0x0300;
inline constexpr std::uint16_t ofValidate = 0x0400;

// state
inline constexpr std::uint16_t sfVisible = 0x0001;
inline constexpr std::uint16_t sfCursorVis = 0x0002;
inline constexpr std::uint16_t sfCursorIns = 0x0004;  // block cursor
inline constexpr std::uint16_t sfShadow = 0x0008;
inline constexpr std::uint16_t sfActive = 0x0010;
inline constexpr std::uint16_t sfSelected = 0x0020;
inline constexpr std::uint16_t sfFocused = 0x0040;
inline constexpr std::uint16_t sfDragging = 0x0080;
inline constexpr std::uint16_t sfDisabled = 0x0100;
inline constexpr std::uint16_t sfModal = 0x0200;
inline constexpr std::uint16_t sfDefault = 0x0400;
inline constexpr std::uint16_t sfExposed = 0x0800;

// growMode: which edges follow the owner's bottom-right corner when it changes size.
inline constexpr std::uint8_t gfGrowLoX = 0x01;
inline constexpr std::uint8_t gfGrowLoY = 0x02;
inline constexpr std::uint8_t gfGrowHiX = 0x04;
inline constexpr std::uint8_t gfGrowHiY = 0x08;
inline constexpr std::uint8_t gfGrowAll = 0x0F;
inline constexpr std::uint8_t gfGrowRel = 0x10;

// dragMode
inline constexpr std::uint8_t dmDragMove = 0x01;
inline constexpr std::uint8_t dmDragGrow = 0x02;
inline constexpr std::uint8_t dmLimitLoX = 0x10;
inline constexpr std::uint8_t dmLimitLoY = 0x20;
inline constexpr std::uint8_t dmLimitHiX = 0x40;
inline constexpr std::uint8_t dmLimitHiY = 0x80;
inline constexpr std::uint8_t dmLimitAll = 0xF0;

// The set of disableable commands 0-255.
using TCommandSet = std::bitset<256>;

// Shadows of windows and menus: two columns right, one row below, darkened.
inline constexpr TPoint shadowSize{2, 1};
inline constexpr std::uint8_t shadowAttr = 0x08;

class TView {
 public:
  explicit TView(const TRect& bounds);
  virtual ~TView();
  TView(const TView&) = delete;
  TView& operator=(const TView&) = delete;

  // --- Hooks ---
  virtual void draw();  // a plain view fills itself with blanks in colour 1
  virtual void handleEvent(TEvent& event);  // selects itself on a click when selectable
  virtual TPalette getPalette() const;      // empty: colours pass to the owner unchanged
  virtual void setState(std::uint16_t aState, bool enable);
  virtual bool valid(std::uint16_t command);  // true
  virtual std::size_t dataSize();             // 0
  virtual void getData(TDataFields record);   // record.size() == dataSize()
  virtual void setData(TConstDataFields record);
  virtual std::uint16_t getHelpCtx();
  virtual void changeBounds(const TRect& bounds);
  virtual void calcBounds(TRect& bounds, TPoint delta);  // after the owner grew by delta
  virtual void sizeLimits(TPoint& min, TPoint& max);
  // Modal execution (TGroup::execView): a plain view returns cmCancel at once.
  virtual std::uint16_t execute();
  virtual void endModal(std::uint16_t command);
  virtual void getEvent(TEvent& event);  // through the owners to the application
  virtual void putEvent(const TEvent& event);
  virtual bool eventAvail();
  virtual void resetCursor();

  // --- Drawing ---
  void drawView();  // draw() when the view is exposed, then its cursor
  bool exposed() const;
  // Colour indexes to attributes through the palettes of the view and its owners.
  std::uint8_t mapColor(std::uint8_t index) const;
  // Two indexes at once: low byte the first, high byte the second (for moveCStr).
  std::uint16_t getColor(std::uint16_t colors) const;
  // A block of w x h cells from a buffer that holds h lines of w cells one after the other.
  void writeBuf(int x, int y, int w, int h, const std::uint16_t* cells);
  // The first w cells of the buffer on each of h lines.
  void writeLine(int x, int y, int w, int h, const TDrawBuffer& buffer);
  void writeLine(int x, int y, int w, int h, const std::uint16_t* cells);
  // count copies of c in colour index `color`.
  void writeChar(int x, int y, char c, std::uint8_t color, int count);
  // A text in colour index `color`.
  void writeStr(int x, int y, std::string_view str, std::uint8_t color);

  // --- Place ---
  TRect getBounds() const;
  TRect getExtent() const;  // (0, 0, size.x, size.y)
  TPoint makeGlobal(TPoint local) const;
  TPoint makeLocal(TPoint global) const;
  bool mouseInView(TPoint where) const;  // where: screen cell
  bool containsMouse(const TEvent& event) const;
  void locate(TRect bounds);  // within size limits; redraws what changed
  void moveTo(int x, int y);
  void growTo(int x, int y);
  void setBounds(const TRect& bounds);  // no redraw
  // Moves or resizes the view with the mouse (the event is the mouse-down) or the arrow keys.
  void dragView(TEvent& event, std::uint8_t mode, TRect limits, TPoint minSize, TPoint maxSize);

  // --- State ---
  bool getState(std::uint16_t aState) const { return (state & aState) == aState; }
  void show();
  void hide();
  void select();      // makes it its owner's current view (and brings it to the front if ofTopSelect)
  bool focus();       // selects it and its owners up to the modal view; false when one refused
  void makeFirst();   // to the front of its owner
  void putInFrontOf(TView* target);  // directly in front of target (nullptr: to the back)
  TView* nextView() const;  // the next in insertion order, or nullptr
  TView* prevView() const;
  TView* topView();  // the modal view it lies in

  // --- Cursor ---
  void setCursor(int x, int y);
  void showCursor();
  void hideCursor();
  void normalCursor();
  void blockCursor();
  void drawCursor();

  // --- Events ---
  void clearEvent(TEvent& event);  // evNothing, infoPtr this
  // Waits for the next mouse event of `mask`; false when the button went up instead.
  bool mouseEvent(TEvent& event, std::uint16_t mask);
  // Waits for a key and returns it in event.
  void keyEvent(TEvent& event);

  // --- Commands ---
  static bool commandEnabled(std::uint16_t command);
  static void enableCommand(std::uint16_t command);
  static void disableCommand(std::uint16_t command);
  static void enableCommands(const TCommandSet& commands);
  static void disableCommands(const TCommandSet& commands);
  static void getCommands(TCommandSet& commands);
  static void setCommands(const TCommandSet& commands);
  // Every command but those of windows (cmZoom, cmClose, cmResize, cmNext, cmPrev), which a
  // window enables while it is active; each application starts with these.
  static TCommandSet defaultCommands();

  TGroup* owner = nullptr;
  TPoint origin;  // top-left corner in the owner
  TPoint size;
  TPoint cursor;  // in the view
  std::uint8_t growMode = 0;
  std::uint8_t dragMode = dmLimitLoY;
  std::uint16_t helpCtx = hcNoContext;
  std::uint16_t state = sfVisible;
  std::uint16_t options = 0;
  std::uint16_t eventMask = evMouseDown | evKeyDown | evCommand;

  static TCommandSet curCommandSet;
  static bool commandSetChanged;      // idle() broadcasts cmCommandSetChanged and clears it

 protected:
  // Redraws what lay under the view at `bounds` (owner coordinates) after it moved or hid.
  void drawUnderRect(const TRect& bounds);
};

// Sends an event of kind `what` with `command` and `infoPtr` to `receiver`: when the receiver
// handles it (clears the event), the answer is the event's infoPtr afterwards (the handler
// sets it, clearEvent makes it the handler itself); nullptr when nobody handled it. Sent to the
// application, it goes to the application's views only, never to the application's own
// handleEvent, which is the program's loop pass and sees only the events its loop fetched.
void* message(TView* receiver, std::uint16_t what, std::uint16_t command, void* infoPtr);
