#pragma once

#include "Containers/UnrealString.h"

#include <functional>

// A calendar date and time of day to the second, as the computer's local clock gives it.
class FDateTime
{
public:
	FDateTime(int32 InYear, int32 InMonth, int32 InDay, int32 InHour = 0, int32 InMinute = 0, int32 InSecond = 0);

	// The current local date and time (or the tests' fixed clock).
	static FDateTime Now();

	// "%Y.%m.%d-%H.%M.%S": four-digit year, then month, day, hour (00-23), minute and second in two digits,
	// zero-padded, e.g. "2024.03.07-09.05.01".
	FString ToString() const;

	// Replaces the clock behind Now so tests get a fixed time; an empty function restores the local clock.
	// Set it while no other thread asks.
	static void OverrideNow(std::function<FDateTime()> Clock);

private:
	int32 Year;
	int32 Month;
	int32 Day;
	int32 Hour;
	int32 Minute;
	int32 Second;
};
