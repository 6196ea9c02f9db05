#pragma once

namespace tarvel {

// For the latency benchmarks: when the environment variable
// TARVEL_PHASE_LOG is 1, prints "tarvel-phase NAME MICROSECONDS" on
// standard error, the time read from the monotonic clock, which every
// process of the machine shares, so that phases of several programs can be
// put on one time line. Does nothing otherwise.
void logPhase(const char* name);

} // namespace tarvel
