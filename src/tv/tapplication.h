#pragma once
// TApplication: the program with the framework's services started: TProgram plus the
// desktop commands cmTile and cmCascade. A program derives its application from it.

#include "tv/tprogram.h"

class TApplication : public TProgram {
 public:
  TApplication();
  ~TApplication() override;

  void handleEvent(TEvent& event) override;
  void tile();
  void cascade();
};
