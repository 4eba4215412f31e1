/*
 * Holds a calendar time as plain fields and takes the current one from the local wall clock,
 * unless OverrideNow has put another clock in its place.
 */
#include "Misc/DateTime.h"

#include <ctime>

namespace
{
std::function<FDateTime()>& ClockOverride()
{
	static std::function<FDateTime()> Clock;
	return Clock;
}
}

FDateTime::FDateTime(int32 InYear, int32 InMonth, int32 InDay, int32 InHour, int32 InMinute, int32 InSecond)
	: Year(InYear), Month(InMonth), Day(InDay), Hour(InHour), Minute(InMinute), Second(InSecond)
{
}

FDateTime FDateTime::Now()
{
	if (ClockOverride())
	{
		return ClockOverride()();
	}
	const std::time_t Seconds = std::time(nullptr);
	std::tm Local{};
	::localtime_r(&Seconds, &Local);
	// tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1.
	return FDateTime(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday, Local.tm_hour, Local.tm_min, Local.tm_sec);
}

FString FDateTime::ToString() const
{
	return FString::Printf(TEXT("%04d.%02d.%02d-%02d.%02d.%02d"), Year, Month, Day, Hour, Minute, Second);
}

void FDateTime::OverrideNow(std::function<FDateTime()> Clock)
{
	// An empty function brings the system clock back, because Now tests the override before
	// calling it.
	ClockOverride() = std::move(Clock);
}
