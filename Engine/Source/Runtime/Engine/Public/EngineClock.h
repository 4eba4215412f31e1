#pragma once

// The time source of the engine loop and its idle wait. The engine uses the system's monotonic clock and
// the game thread's task queue; tests supply their own to drive time by hand.
class IEngineClock
{
public:
	virtual ~IEngineClock() = default;

	// Seconds on a clock that never goes back.
	virtual double NowSeconds() const = 0;
	// Blocks until work is posted to the game thread or MaxSeconds have passed on this clock, whichever
	// comes first; returns at once when work is already pending.
	virtual void WaitForWork(double MaxSeconds) = 0;
};
