/*
 * Sets the calling thread's timer slack and scheduling policy; a refused request is ignored.
 */
#include "host/realtime/thread_timeliness.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

namespace host {

void tuneThreadForTimeliness() {
  // One nanosecond, because 0 would restore the default slack.
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
  sched_param param{};
  param.sched_priority = 10;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

}  // namespace host
