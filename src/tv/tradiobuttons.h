#pragma once
// TRadioButtons: items " (•) text" of which exactly one is chosen; moving the cursor chooses.
// Data: the 16-bit index of the chosen item.

#include "tv/tcluster.h"

class TRadioButtons : public TCluster {
 public:
  using TCluster::TCluster;

  void draw() override;
  bool mark(int item) override;
  void press(int item) override;
  void movedTo(int item) override;
  void setData(TConstDataFields record) override;
};
