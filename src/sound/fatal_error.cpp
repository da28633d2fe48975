#include "sound/fatal_error.h"

#include <utility>

#include "common/millisecond_timer_values.h"
#include "common/user_messages.h"
#include "dos/dos_console.h"
#include "dos/dos_exit.h"

namespace {

std::function<void()>& Shutdown() {
  static std::function<void()> shutdown;
  return shutdown;
}

}  // namespace

void SetFatalShutdown(std::function<void()> shutdown) { Shutdown() = std::move(shutdown); }

void FatalError(std::string_view text) {
  dos::WriteLine();
  ReportError(MessageKind::Error, text);
  MillisecondTimer.StepCountdown.store(0);
  FatalExit();
}

void FatalExit() {
  // Taken out first, so that a failure inside the shutdown cannot come back here.
  const std::function<void()> shutdown = std::exchange(Shutdown(), nullptr);
  if (shutdown) shutdown();
  dos::ExitProgram(1);
}
