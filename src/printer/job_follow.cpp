/*
 * Two polling loops that reach no spooler themselves: callbacks supply the job's progress, the
 * waiting and the session's end, and the loops decide when to stop.
 */
#include "printer/job_follow.h"

namespace zanto {

bool followJob(FollowClock::time_point until, FollowClock::duration step,
               const std::function<JobProgress()>& progress,
               const std::function<bool(FollowClock::time_point)>& sessionEndsBefore) {
  for (;;) {
    const JobProgress now = progress();
    if (now != JobProgress::waiting) return now == JobProgress::done;
    // Checked after progress, so a spent `until` still gets one look; with 60 ms left and a 100 ms
    // step it returns true without waiting.
    if (FollowClock::now() + step > until) return true;
    if (sessionEndsBefore(FollowClock::now() + step)) return false;
  }
}

bool sessionEndsBefore(FollowClock::time_point until, const std::function<bool()>& ending,
                       const std::function<bool(FollowClock::duration left)>& waitFor) {
  if (ending()) return true;
  for (;;) {
    const auto left = until - FollowClock::now();
    if (left <= FollowClock::duration::zero()) return false;
    // A wake that ends nothing loops with the time left recomputed, so it cannot lengthen the
    // wait.
    if (waitFor(left) && ending()) return true;
  }
}

}  // namespace zanto
