/*
 * Runs the drum machine from the framework's event loop. On each pass handleEvent lets the
 * framework act first, then plays on while PlaybackState.Playing is set, then hands a command
 * still unclaimed to dispatch, which calls the module that does the work. Playback code reaches
 * the views created here through the PlaybackViews redraw methods. The constructor's order
 * matters, and shutDown takes its work down once, whether the destructor or a fatal end calls it.
 */
#include "app/trhythmapp.h"

#include "app/accent_dialog.h"
#include "app/bar_file_commands.h"
#include "app/bar_file_dialogs.h"
#include "app/check_installation.h"
#include "app/commands.h"
#include "app/drum_pads.h"
#include "app/lesson_rule.h"
#include "app/playback_dialog.h"
#include "app/practice_dialog.h"
#include "app/practice_session.h"
#include "app/record_bar.h"
#include "app/sound_dialog.h"
#include "app/tbargridview.h"
#include "app/text_windows.h"
#include "app/trepeatview.h"
#include "app/tstatusinfoview.h"
#include "app/tstepmarkerview.h"
#include "bars/bar_file.h"
#include "bars/bar_list_printing.h"
#include "common/text_file.h"
#include "common/bar_definition.h"
#include "common/playback_state.h"
#include "common/user_messages.h"
#include "config/first_start.h"
#include "config/practice_settings_file.h"
#include "config/start_settings.h"
#include "devices/device_access.h"
#include "dos/dos_console.h"
#include "dos/dos_exit.h"
#include "dos/dos_random.h"
#include "dos/midi_clock.h"
#include "text/cp437.h"
#include "playback/midi_clock_playback.h"
#include "playback/millisecond_timer.h"
#include "playback/playback_commands.h"
#include "playback/tbar_player.h"
#include "songs/song_commands.h"
#include "songs/song_playback.h"
#include "sound/fatal_error.h"
#include "sound/sb_driver.h"
#include "tv/msgbox.h"
#include "tv/tdesktop.h"
#include "tv/tmenubar.h"
#include "tv/tstatusline.h"

namespace {

constexpr int kDestructorPauseMs = 200;  // lets the last step's sound end

// The + and - of the main keyboard, for keyboards without a keypad.
constexpr std::uint16_t kbMainPlus = 0x0D2B;
constexpr std::uint16_t kbMainMinus = 0x0C2D;

std::uint16_t messageBoxKind(MessageKind kind) {
  switch (kind) {
    case MessageKind::Error: return mfError;
    case MessageKind::Warning: return mfWarning;
    case MessageKind::Information: return mfInformation;
    case MessageKind::Confirmation: return mfConfirmation;
  }
  // Reached only by a value outside the four kinds, which then shows as an error.
  return mfError;
}

// Before the desktop exists a failure is a plain text line that waits for Return.
void usePlainTextLines() {
  SetMessageReporter([](MessageKind, std::string_view text) {
    dos::WriteLine(text);
    dos::WriteLine("Return drücken"_cp437);
    dos::ReadLine();
  });
}

// Failures below the desktop go to message boxes once the desktop exists.
void useMessageBoxes() {
  SetMessageReporter([](MessageKind kind, std::string_view text) { messageBox(text, messageBoxKind(kind) | mfOKButton); });
  // Only cmYes counts as agreement; a box left in another way, such as with Esc, means no.
  SetYesNoQuestion([](std::string_view text) { return messageBox(text, mfWarning | mfYesButton | mfNoButton) == cmYes; });
}

void readOrCreateStartSettings() {
  if (TextFileExists(kSettingsFileName)) {
    ReadStartSettings(kSettingsFileName);
  } else {
    SetFirstStartSettings();
    WriteStartSettings(kSettingsFileName);
  }
  // Read in both cases, after the start settings have been read or created.
  ReadPracticeSettings(kPracticeSettingsFileName);
}

}  // namespace

// The steps depend on each other: a reporter must be set before anything can fail, initProgram
// must run before deskTop is used, and the player must exist before the grid view, which keeps a
// reference to it.
TRhythmApp::TRhythmApp() {
  usePlainTextLines();
  readOrCreateStartSettings();
  if (!CheckInstallation()) dos::ExitProgram(0);  // its lines stay; nothing is set up yet
  SetPlaybackStartValues();
  BarDefinition.BarNumber = std::string(kStartBarNumber);
  RecordingPhase = 0;
  // Still under the plain text reporter: a bar file that cannot be opened is announced as a
  // console line and leaves the index empty.
  BuildBarIndex();
  InstallMillisecondTimer();
  initProgram();
  useMessageBoxes();
  // The callback holds this object's pointer, so shutDown must withdraw it before the object goes.
  SetFatalShutdown([this] { shutDown(); });
  dos::Randomize();
  // Sets LastStep for the player built next: a value from the file within 0 to kMaxSteps - 1, or
  // 15 when the field is bad. For an unknown bar it also puts the start bar's number back.
  ReadBar(BarDefinition.BarNumber);
  player_ = std::make_unique<TBarPlayer>(BarDefinition.LastStep);
  barGrid_ = deskTop->insert(std::make_unique<TBarGridView>(TRect(20, 3, 60, 7), *player_));
  repeat_ = deskTop->insert(std::make_unique<TRepeatView>(TRect(18, 2, 19, 3)));
  // Both marker rows start at the grid's column 20, so the mark for step 5 stands in desktop
  // column 25 above and below the grid.
  upperMarker_ = deskTop->insert(std::make_unique<TStepMarkerView>(TRect(20, 2, 60, 3)));
  lowerMarker_ = deskTop->insert(std::make_unique<TStepMarkerView>(TRect(20, 7, 60, 8)));
  statusInfo_ = deskTop->insert(std::make_unique<TStatusInfoView>(TRect(2, 21, 78, 22)));
  SetPlaybackViews(this);
  StartSoundModeDevices();
  StartDrumPads();
  ListenForPractice();
  dos::StartMidiClock({kKeyClockStart, kKeyClockGoOn, kKeyClockStop});
}

// Runs while the members and the framework base still exist; shutDown needs the desktop and the
// player.
TRhythmApp::~TRhythmApp() { shutDown(); }

void TRhythmApp::shutDown() {
  if (shutDown_) return;
  // Set before the first step, so a fatal end raised during the shutdown returns at once instead
  // of starting over.
  shutDown_ = true;
  EndPracticeSession(false);
  StopListeningForPractice();
  StopDrumPads();
  if (PlaybackState.Playing) {
    PlaybackState.Playing = false;
    DelayMs(kDestructorPauseMs);
  }
  EndMidiClock();
  StopSoundModeDevices();  // MIDI notes off first; the card's output is switched off below too
  MillisecondTimer.StepCountdown = 0;
  BarIndex.reset();
  // Playback code must lose its way to the views before they are destroyed below.
  SetPlaybackViews(nullptr);
  // The grid view goes while the player it refers to still lives. The pointers are cleared
  // afterwards, so a late redraw finds null and does nothing.
  for (TView* view : {static_cast<TView*>(barGrid_), static_cast<TView*>(upperMarker_),
                      static_cast<TView*>(lowerMarker_)}) {
    if (view != nullptr && deskTop != nullptr) deskTop->destroy(view);
  }
  barGrid_ = nullptr;
  upperMarker_ = lowerMarker_ = nullptr;
  RemoveMillisecondTimer();
  SetFatalShutdown(nullptr);
  SetMessageReporter(nullptr);
  SetYesNoQuestion(nullptr);
}

std::unique_ptr<TStatusLine> TRhythmApp::initStatusLine(TRect bounds) {
  // The lower bound is exclusive: on 25 rows b.y is 25, and the line takes row 24.
  bounds.a.y = bounds.b.y - 1;
  return std::make_unique<TStatusLine>(
      bounds, TStatusDef(0, 0xFFFF) + TStatusItem("~Alt-X~ Exit", kbAltX, cmQuit) +
                  TStatusItem("~F2~ Start", kbF2, cmStart) + TStatusItem("~Esc~ Stop", kbEsc, cmStop) +
                  TStatusItem("~F5~ Save", kbF5, cmSaveBar) + TStatusItem("~F7~ DB", kbF7, cmToggleDb) +
                  TStatusItem("~+~", kbGrayPlus, cmFaster) + TStatusItem("~-~", kbGrayMinus, cmSlower) +
                  TStatusItem("~F9~ B", kbF9, cmHitBass) + TStatusItem("~F10~ S", kbF10, cmHitSnare) +
                  // Keys without a text: the main keyboard's + and - nudge the tempo as the grey
                  // ones do, and Alt-F3 closes the focused text window (the framework's own key;
                  // it is enabled only while a window that can be closed is focused).
                  TStatusItem("", kbMainPlus, cmFaster) + TStatusItem("", kbMainMinus, cmSlower) +
                  TStatusItem("", kbAltF3, cmClose) +
                  // A MIDI clock master's Start, Continue and Stop, typed by the clock's input.
                  TStatusItem("", kKeyClockStart, cmClockStart) + TStatusItem("", kKeyClockGoOn, cmClockGoOn) +
                  TStatusItem("", kKeyClockStop, cmClockStop));
}

std::unique_ptr<TMenuBar> TRhythmApp::initMenuBar(TRect bounds) {
  bounds.b.y = bounds.a.y + 1;
  // An item joins the submenu added last before it, so moving a line can change its menu. The key
  // code is what triggers the command; the last string is only the label shown, and both must be
  // changed together.
  TMenu menu =
      TSubMenu("~T~akt", kbAltT) + TMenuItem("Takt neu", cmNewBar, kbF3, hcNoContext, "F3") +
      TMenuItem("Takt laden", cmLoadBar, kbF8, hcNoContext, "F8") +
      TMenuItem("Takt ~e~ditieren", cmEditBar, kbAltE, hcNoContext, "Alt-E") +
      TMenuItem("Takt ~S~peichern", cmSaveBar, kbF5, hcNoContext, "F5") +
      TMenuItem("Takt Lös~c~hen"_cp437, cmDeleteBar, kbAltC, hcNoContext, "Alt-C") +
      TMenuItem("St~a~rt", cmStart, kbF2, hcNoContext, "F2") +
      TMenuItem("~P~ause", cmPause, kbAltP, hcNoContext, "Alt-P") +
      TMenuItem("~E~xit", cmQuit, kbAltX, hcNoContext, "Alt-X") +
      TSubMenu("Taktl~i~ste", kbAltI) + TMenuItem("Taktliste Neu", cmNewBarFile, kbNoKey, hcNoContext) +
      TMenuItem("Taktliste ~L~aden", cmLoadBarFile, kbAltL, hcNoContext, "Alt-L") +
      TMenuItem("Taktliste d~r~ucken", cmPrintBarFile, kbAltR, hcNoContext, "Alt-R") +
      TSubMenu("~O~ptionen", kbAltO) + TMenuItem("Optionen", cmOptions, kbAltQ, hcNoContext, "Alt-Q") +
      TMenuItem("Starteinstellungen anzeigen", cmShowStartSettings, kbAltW, hcNoContext, "Alt-W") +
      TMenuItem("~K~lang", cmSound, kbAltK, hcNoContext, "Alt-K") +
      TMenuItem("~B~etonung", cmAccent, kbAltB, hcNoContext, "Alt-B") +
      TMenuItem("Üben"_cp437, cmPractice, kbF6, hcNoContext, "F6") +
      TSubMenu("~A~ufnehmen", kbAltA) + TMenuItem("Aufnahme", cmRecord, kbAltU, hcNoContext, "Alt-U") +
      TSubMenu("Son~g~", kbAltG) + TMenuItem("Neuer Song", cmNewSong, kbAltZ, hcNoContext, "Alt-Z") +
      TMenuItem("So~n~g laden", cmLoadSong, kbAltN, hcNoContext, "Alt-N") +
      TMenuItem("Song editieren", cmEditSong, kbAltH, hcNoContext, "Alt-H") +
      TMenuItem("Song spielen", cmPlaySong, kbAltY, hcNoContext, "Alt-Y") +
      TSubMenu("~H~ilfe", kbAltH) + TMenuItem("Allgemein", cmHelpGeneral, kbF1, hcNoContext, "F1") +
      TMenuItem("Takt editieren", cmHelpEditBar, kbNoKey, hcNoContext) +
      TMenuItem("Takt aufnehmen", cmHelpRecord, kbNoKey, hcNoContext) +
      TMenuItem("Songs", cmHelpSongs, kbNoKey, hcNoContext) +
      TMenuItem("Starteinstellungen", cmHelpStartSettings, kbNoKey, hcNoContext) +
      TMenuItem("Klangeinstellungen", cmHelpSound, kbNoKey, hcNoContext) +
      TMenuItem("Grüße"_cp437, cmHelpGreetings, kbNoKey, hcNoContext) +
      TMenuItem("Üben"_cp437, cmHelpPractice, kbNoKey, hcNoContext);
  return std::make_unique<TMenuBar>(bounds, menu);
}

void TRhythmApp::handleEvent(TEvent& event) {
  // The framework goes first, because the menu bar and the status line turn keys into the commands
  // dispatched below.
  TApplication::handleEvent(event);
  if (PlaybackState.Playing) PlayNextStep(*player_);
  ReportDeferredDspWriteFailure();
  // A command that dispatch does not know stays in the event uncleared.
  if (event.what == evCommand && dispatch(event.message.command)) clearEvent(event);
}

bool TRhythmApp::nextPassOnlyWaits() { return NextStepMustWait(); }
// Steps are played from handleEvent, so the loop may rest for input only while nothing plays.
bool TRhythmApp::restsUntilInput() const { return !PlaybackState.Playing; }

// A playback that ends so (not by Esc) keeps its timed hits, without the result window.
void TRhythmApp::stopPlayback() {
  // Not the free StopPlayback that cmStop calls: the two names differ only in the case of the
  // first letter.
  PlaybackState.Playing = false;
  EndPracticeSession(false);
  MidiClockStops(true);
}

bool TRhythmApp::PlaybackDialog(bool titleOptions) {
  // Virtual, so a derived application can give this answer without showing a dialog.
  return RunPlaybackDialog(titleOptions) == PlaybackDialogResult::EditNewNumber;
}

// The options and load-bar dialogs end here: the bar is read anew from the start.
void TRhythmApp::reloadBar(bool titleOptions) {
  stopPlayback();
  // Both positions go back to zero, so the next start does not go on in the middle of the newly
  // read bar.
  PlaybackState.RepeatCounter = 0;
  PlaybackState.CurrentStep = 0;
  // Copied before the dialog, which may put another number into BarDefinition.
  const std::string current = BarDefinition.BarNumber;
  if (PlaybackDialog(titleOptions)) {
    // The current bar, to be stored under the new number; abandoned, the bar stays the one it
    // was, not the new number that the file does not hold.
    if (!EditBar(*player_, false)) BarDefinition.BarNumber = current;
    RedrawStatusInfo();
  }
  // Read again even after the editor, so that memory matches the file. ReadBar may replace the
  // number by the start bar's, hence the second redraw, and the player must get the LastStep just
  // read.
  ReadBar(BarDefinition.BarNumber);
  RedrawStatusInfo();
  player_->Init(BarDefinition.LastStep);
}

bool TRhythmApp::dispatch(std::uint16_t command) {
  switch (command) {
    case cmStart:
      StartPlayback(*player_);
      BeginPracticeSession(false);
      break;
    case cmStop:
      StopPlayback();
      EndPracticeSession(true);
      break;
    case cmPause:
      PausePlayback();
      // The state after the call decides: a session begins only if the command has left the bar
      // running.
      if (PlaybackState.Playing) BeginPracticeSession(false);
      break;
    case cmToggleDb: ToggleDb(); break;
    case cmFaster: PlayFaster(); break;
    case cmSlower: PlaySlower(); break;
    case cmHitBass:
      // Practice gets the key before the sound is made, with the playing state of that moment. The
      // command stands for the key, so a click on the status line item counts as F9 too.
      PracticeDrumKey(kbF9, PlaybackState.Playing);
      HitBass();
      break;
    case cmHitSnare:
      PracticeDrumKey(kbF10, PlaybackState.Playing);
      HitSnare();
      break;
    case cmClockStart: StartFromMidiClock(); break;
    case cmClockGoOn: GoOnFromMidiClock(); break;
    case cmClockStop: StopFromMidiClock(); break;
    case cmSaveBar:
      // A refused command still counts as carried out: dispatch returns true and the event is
      // cleared.
      if (RefusedByLessonRule(command)) break;
      SaveRolledBarAs(*player_);
      RedrawStatusInfo();
      break;
    case cmNewBar:
      if (RefusedByLessonRule(command)) break;
      EditBar(*player_, true);
      RedrawStatusInfo();
      break;
    case cmEditBar:
      if (RefusedByLessonRule(command)) break;
      stopPlayback();
      EditBar(*player_, false);
      RedrawStatusInfo();
      break;
    case cmLoadBarFile:
      LoadBarFile(*player_);
      RedrawStatusInfo();
      break;
    case cmOptions:
    // One path for both dialogs: cmOptions passes true, cmLoadBar false.
    case cmLoadBar: reloadBar(command == cmOptions); break;
    case cmSound:
      stopPlayback();
      RunSoundDialog();
      RedrawStatusInfo();
      break;
    case cmRecord:
      // Playback ends here even if the lesson rule then refuses the recording.
      stopPlayback();
      if (!RefusedByLessonRule(command)) StartRecording(*player_);
      break;
    case cmDeleteBar:
      stopPlayback();
      if (!RefusedByLessonRule(command)) DeleteCurrentBar(*player_);
      break;
    case cmNewBarFile:
      stopPlayback();
      NewBarFile(*player_);
      break;
    case cmAccent:
      stopPlayback();
      RunAccentDialog();
      break;
    case cmPractice:
      stopPlayback();
      RunPracticeDialog();
      break;
    case cmPrintBarFile: stopPlayback(); PrintBarFile(); break;
    case cmNewSong: stopPlayback(); NewSong(); break;
    case cmLoadSong: stopPlayback(); LoadSong(); break;
    case cmEditSong: stopPlayback(); EditSong(); break;
    case cmPlaySong:
      stopPlayback();
      // The session encloses the whole song, since PlaySong sits between its begin and its end.
      BeginPracticeSession(true);
      PlaySong(*player_);
      EndPracticeSession(true);
      break;
    case cmShowStartSettings: ShowStartSettings(); break;
    case cmHelpGeneral:
    case cmHelpEditBar:
    case cmHelpRecord:
    case cmHelpSongs:
    case cmHelpStartSettings:
    case cmHelpSound:
    case cmHelpGreetings:
    case cmHelpPractice: ShowHelpFile(HelpFileName(command)); break;
    default: return false;
  }
  return true;
}

// The pointer is null until the constructor has inserted the view and again after shutDown, so an
// early or late call does nothing.
void TRhythmApp::RedrawBarGrid() {
  if (barGrid_ != nullptr) barGrid_->drawView();
}
void TRhythmApp::RedrawRepeat() {
  if (repeat_ != nullptr) repeat_->drawView();
}
void TRhythmApp::RedrawStepMarkers() {
  if (upperMarker_ != nullptr) upperMarker_->drawView();
  if (lowerMarker_ != nullptr) lowerMarker_->drawView();
}
void TRhythmApp::RedrawStatusInfo() {
  if (statusInfo_ != nullptr) statusInfo_->drawView();
}
