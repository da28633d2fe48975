#pragma once
// TCheckBoxes: items " [X] text" that are ticked and unticked one by one. Data: the 16-bit
// mask of ticked items (bit i for item i).

#include "tv/tcluster.h"

class TCheckBoxes : public TCluster {
 public:
  using TCluster::TCluster;

  void draw() override;
  bool mark(int item) override;
  void press(int item) override;
};
