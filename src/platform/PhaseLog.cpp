/*
 * Prints a named time stamp to standard error when the environment asks for it.
 */
#include "platform/PhaseLog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tarvel {

namespace {

bool isPhaseLogRequested()
{
    // The variable is read once, at the first call, so later changes have no effect; only the
    // exact text "1" turns the log on.
    static const bool requested = [] {
        const char* value = std::getenv("TARVEL_PHASE_LOG");
        return value && std::strcmp(value, "1") == 0;
    }();
    return requested;
}

} // namespace

void logPhase(const char* name)
{
    if (!isPhaseLogRequested())
        return;
    // steady_clock is CLOCK_MONOTONIC on Linux.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const long long microseconds = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    std::fprintf(stderr, "tarvel-phase %s %lld\n", name, microseconds);
    // Flushing passes the line on at once, even if standard error has been given a buffer.
    std::fflush(stderr);
}

} // namespace tarvel
