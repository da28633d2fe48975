// Redrawing the whole desktop into video memory: the application with menu bar, status line,
// background, five plain views and a dialog with input lines, labels, check boxes, radio
// buttons, a list box with its scroll bar and buttons, all drawn again from scratch.
// Prints the mean and the slowest of many redraws.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "devices/device_access.h"
#include "dos/bios_video.h"
#include "pc/machine.h"
#include "tv/tapplication.h"
#include "tv/tbutton.h"
#include "tv/tcheckboxes.h"
#include "tv/tdesktop.h"
#include "tv/tdialog.h"
#include "tv/tinputline.h"
#include "tv/tlabel.h"
#include "tv/tlistbox.h"
#include "tv/tmenubar.h"
#include "tv/tradiobuttons.h"
#include "tv/tscrollbar.h"
#include "tv/tstatictext.h"
#include "tv/tstatusline.h"
#include "tv/tstringcollection.h"

namespace {

// initProgram() is called in this constructor because a virtual call reaches the overrides below
// only once BenchApp itself is under construction; made from a base class constructor, it would
// end at the base versions.
class BenchApp : public TApplication {
 public:
  BenchApp() { initProgram(); }
  std::unique_ptr<TMenuBar> initMenuBar(TRect r) override {
    // Cuts the rectangle down to its top row: of rows 0 to 25, the end being exclusive, 0 to 1 is
    // left.
    r.b.y = r.a.y + 1;
    return std::make_unique<TMenuBar>(
        r, TSubMenu("~T~akt", kbAltT) + TMenuItem("Takt neu", 106, kbF3, hcNoContext, "F3") +
               TSubMenu("Taktl~i~ste", kbAltI) + TMenuItem("Taktliste Neu", 209, 0) +
               TSubMenu("~O~ptionen", kbAltO) + TMenuItem("Optionen", 201, kbAltQ, hcNoContext, "Alt-Q") +
               TSubMenu("~A~ufnehmen", kbAltA) + TMenuItem("Aufnahme", 210, kbAltU, hcNoContext, "Alt-U") +
               TSubMenu("Son~g~", kbAltG) + TMenuItem("Neuer Song", 233, kbAltZ, hcNoContext, "Alt-Z") +
               TSubMenu("~H~ilfe", kbAltH) + TMenuItem("Allgemein", 2000, kbF1, hcNoContext, "F1"));
  }
  std::unique_ptr<TStatusLine> initStatusLine(TRect r) override {
    // Keeps the bottom row, 24 to 25 on a screen of 25 rows.
    r.a.y = r.b.y - 1;
    return std::make_unique<TStatusLine>(
        r, TStatusDef(0, 0xFFFF) + TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit) + TStatusItem("~F2~ Start", kbF2, 100) +
               TStatusItem("~Esc~ Stop", kbEsc, 101) + TStatusItem("~F5~ Save", kbF5, 103) +
               TStatusItem("~F7~ DB", kbF7, 105) + TStatusItem("~+~", kbGrayPlus, 203) +
               TStatusItem("~-~", kbGrayMinus, 204) + TStatusItem("~F9~ B", kbF9, 205) +
               TStatusItem("~F10~ S", kbF10, 206));
  }
};

// insert() takes each view over and hands back a plain pointer to it, which links the labels to
// their input lines and the list to its scroll bar. The collection stays with the caller.
std::unique_ptr<TDialog> optionsDialog(TStringCollection& bars) {
  auto d = std::make_unique<TDialog>(TRect(20, 5, 70, 17), "Optionen");
  d->insert(std::make_unique<TButton>(TRect(19, 9, 29, 11), "~O~K", cmOK, bfDefault));
  d->insert(std::make_unique<TButton>(TRect(33, 9, 43, 11), "~A~bbruch", cmCancel, bfNormal));
  auto* bar = d->insert(std::make_unique<TInputLine>(TRect(2, 2, 7, 3), 3));
  d->insert(std::make_unique<TLabel>(TRect(1, 1, 6, 2), "Takt", bar));
  auto* tempo = d->insert(std::make_unique<TInputLine>(TRect(12, 2, 18, 3), 4));
  d->insert(std::make_unique<TLabel>(TRect(12, 1, 18, 2), "Tempo", tempo));
  d->insert(std::make_unique<TCheckBoxes>(TRect(30, 3, 47, 4), std::vector<std::string>{"~D~B on"}));
  // \x84 is the "ä" of code page 437; the escape ends before the h, which is no hex digit.
  d->insert(std::make_unique<TCheckBoxes>(TRect(30, 4, 47, 5), std::vector<std::string>{"~A~nz\x84hlen"}));
  d->insert(std::make_unique<TRadioButtons>(TRect(30, 5, 47, 8), std::vector<std::string>{"1/8", "1/16", "Triolen"}));
  // Created before the list, whose constructor takes it. It stands in column 7, right beside the
  // list's columns 2 to 6, and both cover rows 3 to 8, so six of the 40 bar numbers have room at a
  // time.
  auto* scroll = d->insert(std::make_unique<TScrollBar>(TRect(7, 3, 8, 9)));
  auto* list = d->insert(std::make_unique<TListBox>(TRect(2, 3, 7, 9), 1, scroll));
  list->newList(&bars);
  d->insert(std::make_unique<TStaticText>(TRect(12, 6, 28, 7), "Human Error"));
  d->selectNext(false);
  return d;
}

}  // namespace

int main() {
  pc::MachineConfig config;
  config.clock = pc::ClockMode::Virtual;
  config.audio = "null";
  // The machine has to be in place before the video mode is set and the application draws.
  devices::UseMachine(std::make_unique<pc::Machine>(config));
  dos::SetVideoMode(3);
  {
    // The enclosing block destroys the application before the machine is taken away at the end of
    // main.
    BenchApp app;
    for (const TRect& r : {TRect(20, 3, 60, 7), TRect(18, 2, 19, 3), TRect(20, 2, 60, 3), TRect(20, 7, 60, 8),
                           TRect(2, 21, 78, 22)}) {
      TProgram::deskTop->insert(std::make_unique<TView>(r));
    }
    TStringCollection bars(20, 5);
    // The numbers 100 to 139 all have three digits, so their order as text is also their order as
    // numbers.
    for (int i = 0; i < 40; ++i) bars.insert(std::make_unique<std::string>(std::to_string(100 + i)));
    TProgram::deskTop->insert(optionsDialog(bars));

    constexpr int kRuns = 20000;
    std::vector<double> micros;
    micros.reserve(kRuns);
    for (int i = 0; i < kRuns; ++i) {
      const auto start = std::chrono::steady_clock::now();
      app.redraw();
      const auto end = std::chrono::steady_clock::now();
      // Stored after the second clock reading, so that the bookkeeping stays outside the measured
      // time.
      micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    // Once sorted, the figures are read by position: index 10000 for the median, 19800 for the
    // 99th percentile and the last for the slowest.
    std::sort(micros.begin(), micros.end());
    double sum = 0;
    for (double m : micros) sum += m;
    std::printf("tv_redraw: full desktop with a dialog, %d redraws\n", kRuns);
    std::printf("  mean %.1f us, median %.1f us, 99th percentile %.1f us, slowest %.1f us (goal < 200 us)\n",
                sum / kRuns, micros[kRuns / 2], micros[kRuns * 99 / 100], micros.back());
  }
  devices::UseMachine(nullptr);
  return 0;
}
