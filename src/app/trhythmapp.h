#pragma once
// TRhythmApp: the drum computer's desktop. Its constructor brings the program up in order
// (start settings, playback values, bar index, millisecond timer, framework, start bar, bar
// player, status views, sound mode), its handleEvent is the loop pass that plays one step
// while a bar runs and carries out the program's commands, its destructor takes everything
// down again in order.

#include <memory>

#include "playback/playback_views.h"
#include "tv/tapplication.h"

class TBarPlayer;
class TBarGridView;
class TRepeatView;
class TStepMarkerView;
class TStatusInfoView;

class TRhythmApp : public TApplication, public PlaybackViews {
 public:
  TRhythmApp();
  ~TRhythmApp() override;

  std::unique_ptr<TStatusLine> initStatusLine(TRect bounds) override;
  std::unique_ptr<TMenuBar> initMenuBar(TRect bounds) override;
  void handleEvent(TEvent& event) override;
  bool nextPassOnlyWaits() override;
  bool restsUntilInput() const override;

  // The destructor's steps up to the framework's own shutdown; also the fatal end's. Once.
  void shutDown();

  void RedrawBarGrid() override;
  void RedrawRepeat() override;
  void RedrawStepMarkers() override;
  void RedrawStatusInfo() override;

  TBarPlayer& player() { return *player_; }

  // The options dialog (titleOptions) or the load-bar dialog; true when the user wants the
  // bar editor for a number not yet in the bar file.
  virtual bool PlaybackDialog(bool titleOptions);

 private:
  // Carries out one of the program's commands; false for any other command.
  bool dispatch(std::uint16_t command);
  void stopPlayback();
  void reloadBar(bool titleOptions);

  std::unique_ptr<TBarPlayer> player_;
  TBarGridView* barGrid_ = nullptr;
  TRepeatView* repeat_ = nullptr;
  TStepMarkerView* upperMarker_ = nullptr;
  TStepMarkerView* lowerMarker_ = nullptr;
  TStatusInfoView* statusInfo_ = nullptr;
  bool shutDown_ = false;
};
