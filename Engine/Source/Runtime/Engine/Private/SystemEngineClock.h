#pragma once

#include "EngineClock.h"

// The steady system clock, waiting on the game thread's task queue.
class FSystemEngineClock final : public IEngineClock
{
public:
	double NowSeconds() const override;
	void WaitForWork(double MaxSeconds) override;
};
