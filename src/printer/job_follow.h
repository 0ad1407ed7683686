// Following a job the spooler has taken, the same for every platform's
// spooler: how the job stands is asked step by step, and the waits between
// end early when the session must end.
#pragma once

#include <chrono>
#include <functional>

namespace zanto {

enum class JobProgress {
  failed,   // the table did not print: the job is to be canceled or deleted
  waiting,  // spooling or printing: follow it further
  done,     // printed, or on its way to print
};

using FollowClock = std::chrono::steady_clock;

// Asks progress every step until the job is done or has failed. A job still
// waiting when one more step would pass `until` is on its way: true. A session
// that ends meanwhile (sessionEndsBefore answers true) fails the job.
bool followJob(FollowClock::time_point until, FollowClock::duration step,
               const std::function<JobProgress()>& progress,
               const std::function<bool(FollowClock::time_point)>& sessionEndsBefore);

// Waits until `until`, or less when the session must end: true in that case.
// ending says whether it must, and is asked first and whenever waitFor (which
// waits at most the time left) says it was woken.
bool sessionEndsBefore(FollowClock::time_point until, const std::function<bool()>& ending,
                       const std::function<bool(FollowClock::duration left)>& waitFor);

}  // namespace zanto
