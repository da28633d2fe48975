#pragma once
// TInputLine: a one-line text field of at most maxLen CP437 characters that scrolls when the
// text is wider than the view (arrows at the edges show more text). Keys: characters insert
// (or overwrite after Insert), Left/Right/Home/End move, Backspace/Delete erase, Ctrl-Y
// clears. Selecting the line selects its whole text, which the first character typed
// replaces; a mouse drag selects, a double click selects all. A validator judges every edit
// (a refused one is taken back) and the finished text when the dialog is confirmed (valid():
// a refused text shows the validator's error and takes the focus). Data: one std::string.

#include <cstddef>
#include <memory>
#include <string>

#include "tv/tvalidator.h"
#include "tv/tview.h"

class TInputLine : public TView {
 public:
  TInputLine(const TRect& bounds, int maxLen, std::unique_ptr<TValidator> validator = nullptr);
  ~TInputLine() override;

  void draw() override;
  TPalette getPalette() const override;
  void handleEvent(TEvent& event) override;
  void setState(std::uint16_t aState, bool enable) override;
  bool valid(std::uint16_t command) override;
  std::size_t dataSize() override { return 1; }
  void getData(TDataFields record) override;
  void setData(TConstDataFields record) override;

  void selectAll(bool enable);
  void setValidator(std::unique_ptr<TValidator> validator);

  std::string data;
  int maxLen;
  int curPos = 0;
  int firstPos = 0;
  int selStart = 0;
  int selEnd = 0;
  std::unique_ptr<TValidator> validator;

 private:
  struct Saved {
    std::string data;
    int curPos, firstPos, selStart, selEnd;
  };
  Saved save() const { return {data, curPos, firstPos, selStart, selEnd}; }
  void restore(const Saved& s);
  bool canScroll(int delta) const;
  int mouseDelta(const TEvent& event) const;
  int mousePos(const TEvent& event) const;
  void deleteSelect();
  void adjustFirstPos();
  // Asks the validator about the edited text; false when it refused (the caller restores).
  bool checkValid(bool noAutoFill);
};
