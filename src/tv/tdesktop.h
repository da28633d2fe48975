#pragma once
// TDeskTop: the group between menu bar and status line that holds the background and the
// windows. It has no palette of its own, so a plain view on it takes the application's colours
// by its palette entries (entry 1 0x71, 2 0x70, 4 0x74, 12 0x31 in colour). cmNext/cmPrev
// cycle its windows; tile() and cascade() arrange the tileable ones.

#include <memory>

#include "tv/tgroup.h"

class TBackground;

class TDeskTop : public TGroup {
 public:
  explicit TDeskTop(const TRect& bounds);

  virtual std::unique_ptr<TBackground> initBackground(TRect bounds);
  void tile(const TRect& area);
  void cascade(const TRect& area);

  void handleEvent(TEvent& event) override;

  TBackground* background = nullptr;
};
