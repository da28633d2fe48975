/*
 * Runs the display on a thread of its own, which polls for input, size changes and a stop request,
 * and captures the PC screen whenever the next capture is due. Bytes read pass through the key
 * decoder and reach the input sink as keys and mouse changes. A frame that differs from the last
 * one drawn becomes cells, then terminal output, then one write to the session. Input also sets
 * the pace, since the time of the last input decides how soon the screen is looked at again.
 */
#include "host/terminal/terminal_display.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>

#include "text/cp437.h"
#include "host/terminal/terminal_cells.h"
#include "host/terminal/terminal_key_decoder.h"
#include "host/terminal/terminal_session.h"
#include "host/terminal/terminal_writer.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A sixtieth of a second: the usual time between captures and the least time between draws.
constexpr auto kFramePeriod = std::chrono::microseconds(16'667);
// For a short while after input the screen is captured this often, so that the program's answer to
// a key is noticed early; draws still keep to the frame period.
constexpr auto kEagerPeriod = milliseconds(2);
constexpr auto kEagerAfterInput = milliseconds(150);
// A screen that neither changed nor saw input for a while is looked at less often: at rest the
// display costs a third. A playing bar changes it on every step, so it is watched at the frame
// rate; input makes it eager at once.
constexpr auto kRestingPeriod = milliseconds(50);
constexpr auto kRestingAfter = std::chrono::seconds(1);
// A lone Esc key sends the same byte that begins a sequence, so pending bytes wait this long for
// more before the decoder has to settle them.
constexpr auto kEscapeTimeout = milliseconds(25);
constexpr auto kDoubleClickTime = milliseconds(400);

// The text screen's rows as UTF-8 lines, without the blanks at their ends and the empty rows below.
std::string plainText(const ScreenFrame& frame) {
  // Rows wait in pendingRows until one with text follows: empty rows in between are kept, those at
  // the bottom dropped.
  std::string text, pendingRows;
  for (int row = 0; row < ScreenFrame::kRows; ++row) {
    std::string characters;
    for (int column = 0; column < ScreenFrame::kColumns; ++column) {
      characters.push_back(static_cast<char>(frame.text[2 * (row * ScreenFrame::kColumns + column)]));
    }
    std::string line = cp437::toUtf8(characters, true);
    // On a blank line the search gives npos, and npos + 1 is 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    pendingRows += line + "\n";
    if (!line.empty()) {
      text += pendingRows;
      pendingRows.clear();
    }
  }
  return text;
}

}  // namespace

// The display thread's state; everything here is touched by that thread only, except stop_.
class TerminalDisplay::Loop {
 public:
  Loop(ScreenSource& source, InputSink& sink, int inFd, int outFd, const std::string& logPath)
      : source_(source), sink_(sink), session_(inFd, outFd, logPath), writer_(session_.colorDepth()) {
    if (pipe2(wakePipe_, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    for (const auto& [bytes, code] : session_.keySequences()) decoder_.addSequence(bytes, code);
    layout();
  }
  ~Loop() {
    close(wakePipe_[0]);
    close(wakePipe_[1]);
  }

  void stop() {
    // Set before the byte is written, so that the thread it wakes finds the flag true.
    stop_ = true;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(wakePipe_[1], &byte, 1);
  }

  // After the thread has stopped: the terminal back, and the screen's last text on it.
  void finish() {
    // Captured afresh, since the screen may have changed after the last draw. A graphics screen
    // leaves no text behind.
    source_.capture(frame_);
    session_.giveBack(frame_.graphics ? std::string() : plainText(frame_));
  }

  void run() {
    pthread_setname_np(pthread_self(), "klopf-display");
    Clock::time_point nextCapture = Clock::now();
    while (!stop_) {
      if (waitForInput(nextCapture)) nextCapture = Clock::now();  // the new size drawn at once
      const auto now = Clock::now();
      // Checked after the wait, so bytes that have just arrived had their chance to complete the
      // sequence or move the deadline.
      if (decoder_.pending() && now >= escapeDeadline_) {
        TerminalKeyDecoder::Events events;
        decoder_.resolveTimeout(events);
        dispatch(events, now);
      }
      if (now >= nextCapture) nextCapture = captureAndDraw(now);
    }
  }

 private:
  void layout() {
    const auto [columns, rows] = session_.size();
    // Centres the screen: 100 columns leave an origin of 10. A narrower terminal gives 0, not a
    // negative origin.
    originColumn_ = std::max(0, (columns - ScreenFrame::kColumns) / 2);
    originRow_ = std::max(0, (rows - ScreenFrame::kRows) / 2);
    writer_.setLayout(columns, rows, originColumn_, originRow_);
    tooSmall_ = columns < ScreenFrame::kColumns || rows < ScreenFrame::kRows;
    if (tooSmall_) {
      sizeRequest_ = "Please enlarge the terminal to at least 80 x 25 (it is " + std::to_string(columns) + " x " +
                     std::to_string(rows) + ")";
    }
    // The frame itself may be unchanged, so the comparison with the last one would not bring about
    // a draw.
    redrawNeeded_ = true;
  }

  // Returns whether the terminal's size changed.
  bool waitForInput(Clock::time_point nextCapture) {
    auto deadline = nextCapture;
    if (decoder_.pending()) deadline = std::min(deadline, escapeDeadline_);
    // Rounded up: a remainder of 0.3 ms cut to 0 would make poll return at once and the loop spin
    // until the deadline.
    const auto wait = std::chrono::ceil<milliseconds>(deadline - Clock::now());
    // The pipe's result is not looked at: its byte only ends the poll, and run() then sees stop_.
    pollfd fds[3] = {{wakePipe_[0], POLLIN, 0}, {session_.resizeFd(), POLLIN, 0},
                     {session_.inputFd(), POLLIN, 0}};
    // A deadline already past must become 0, since a negative timeout would let poll wait without
    // end. A timeout and an interrupted poll both just send the loop round again.
    if (poll(fds, 3, std::max<int>(0, static_cast<int>(wait.count()))) <= 0) return false;
    const bool resized = fds[1].revents & POLLIN;
    if (resized) {
      session_.takeResize();
      layout();
    }
    // A hang-up or error is read as well, so that read() reports it; left alone, it would end
    // every later poll at once.
    if (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) readInput();
    return resized;
  }

  void readInput() {
    char bytes[4096];
    const ssize_t n = ::read(session_.inputFd(), bytes, sizeof bytes);
    if (n <= 0) {
      // EINTR and EAGAIN only mean that there are no bytes this time.
      if (n == 0 || (errno != EINTR && errno != EAGAIN)) session_.endOnHangup();  // the terminal is gone
      return;
    }
    const auto now = Clock::now();
    TerminalKeyDecoder::Events events;
    decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(n)), events);
    // Counted from the latest read, so each further part of a sequence extends the wait.
    if (decoder_.pending()) escapeDeadline_ = now + kEscapeTimeout;
    dispatch(events, now);
  }

  void dispatch(const TerminalKeyDecoder::Events& events, Clock::time_point now) {
    // Bytes that complete no event, such as half a sequence, do not count as input for the capture
    // pace.
    if (events.empty()) return;
    lastInput_ = now;
    for (const TerminalInputEvent& event : events) {
      if (event.kind == TerminalInputEvent::Kind::Key) {
        sink_.keyTyped(event.key, std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count());
      } else if (!tooSmall_) {  // no mouse on a screen that is not shown
        sink_.mouseChanged(onScreen(event.mouse, now));
      }
    }
  }

  ScreenMouse onScreen(const TerminalMouse& m, Clock::time_point now) {
    // A mouse position in the margin goes to the nearest edge cell: with origin 10, column 5
    // becomes 0.
    ScreenMouse mouse{m.kind, std::clamp(m.column - originColumn_, 0, ScreenFrame::kColumns - 1),
                      std::clamp(m.row - originRow_, 0, ScreenFrame::kRows - 1), m.buttons, false};
    if (mouse.kind == TerminalMouse::Kind::Down) {
      // Only buttons newly down count: 3 after 1 gives 2. A double click needs the same new
      // buttons on the same cell in time.
      const std::uint8_t pressed = static_cast<std::uint8_t>(m.buttons & ~lastButtons_);
      mouse.doubleClick = pressed == lastPress_.buttons && mouse.column == lastPress_.column &&
                          mouse.row == lastPress_.row && now - lastPressTime_ <= kDoubleClickTime;
      lastPress_ = {mouse.kind, mouse.column, mouse.row, pressed, false};
      lastPressTime_ = mouse.doubleClick ? Clock::time_point{} : now;  // a third press starts anew
    }
    // Updated on every mouse event, not on presses alone, so that the next press is compared with
    // the latest state.
    lastButtons_ = m.buttons;
    return mouse;
  }

  Clock::time_point captureAndDraw(Clock::time_point now) {
    source_.capture(frame_);
    const bool eager = now - lastInput_ < kEagerAfterInput;
    // Resting takes a full second with neither input nor a draw.
    const bool resting = now - lastInput_ >= kRestingAfter && now - lastDraw_ >= kRestingAfter;
    // Counted from now, not from the time that was due, so a late round is not followed by a burst
    // of captures to catch up.
    const auto next = now + (eager ? kEagerPeriod : resting ? kRestingPeriod : kFramePeriod);
    // Compared with the frame last drawn, not last captured, so a change put off by the next line
    // still counts as one later.
    if (!redrawNeeded_ && frame_ == drawn_) return next;
    // With the last draw at 0 ms, a change seen at 4 ms is drawn from a new capture at about 16.7
    // ms.
    if (now - lastDraw_ < kFramePeriod) return lastDraw_ + kFramePeriod;  // one draw a frame at most
    output_.clear();
    if (tooSmall_) {
      // The request is written once for each layout. Later frame changes write nothing, but drawn_
      // still follows them.
      if (redrawNeeded_) writer_.showLine(sizeRequest_, output_);
      session_.write(output_);
      drawn_ = frame_;
      redrawNeeded_ = false;
      lastDraw_ = now;
      return next;
    }
    renderCells(frame_, cells_);
    writer_.update(cells_, TerminalCursor{frame_.cursorColumn, frame_.cursorRow, frame_.cursorVisible && !frame_.graphics},
                   output_);
    session_.write(output_);
    drawn_ = frame_;
    redrawNeeded_ = false;
    lastDraw_ = now;
    return next;
  }

  ScreenSource& source_;
  InputSink& sink_;
  // Must stay declared before writer_, whose constructor is given this session's colour depth.
  TerminalSession session_;
  TerminalWriter writer_;
  TerminalKeyDecoder decoder_;
  int wakePipe_[2] = {-1, -1};
  std::atomic<bool> stop_{false};

  int originColumn_ = 0, originRow_ = 0;
  bool tooSmall_ = false;  // the PC screen does not fit: the size request is shown instead
  std::string sizeRequest_;
  bool redrawNeeded_ = true;
  ScreenFrame frame_, drawn_;
  TerminalCells cells_{};
  std::string output_;
  Clock::time_point lastDraw_{}, lastInput_{}, escapeDeadline_{};

  // Column and row -1 match no clamped position, so the first press cannot be a double click.
  ScreenMouse lastPress_{TerminalMouse::Kind::Down, -1, -1, 0, false};
  Clock::time_point lastPressTime_{};
  std::uint8_t lastButtons_ = 0;
};

// The thread uses loop_ from its first moment, so loop_ has to be complete before thread_ starts.
TerminalDisplay::TerminalDisplay(ScreenSource& source, InputSink& sink, int inFd, int outFd,
                                 const std::string& logPath)
    : loop_(std::make_unique<Loop>(source, sink, inFd, outFd, logPath)), thread_([this] { loop_->run(); }) {}

// The order matters: finish() uses the frame and the session without a lock, which is only
// possible once the thread has been joined, and the join would not return without the stop.
TerminalDisplay::~TerminalDisplay() {
  loop_->stop();
  thread_.join();
  loop_->finish();
}

}  // namespace host
