/*
 * Keeps timers in an unsorted list and fires the due ones by repeated search, earliest deadline
 * first. Setting a timer stamps it with a fresh handle and the current tick count; Tick advances
 * the count and the clock, then runs callbacks until nothing is due. The manager's own clock moves
 * only in Tick, so deadlines and remaining times are relative to the last one.
 */
#include "TimerManager.h"

#include "UObject/Object.h"

#include <algorithm>

namespace
{
// Handles are unique across every timer manager, so a handle never names another world's timer.
uint64 NextTimerHandle()
{
	static uint64 LastHandle = 0;
	return ++LastHandle;
}
}

void FTimerManager::InternalSetTimer(FTimerHandle& InOutHandle, const UObject* Object, std::function<void()> Callback,
	float InRate, bool InbLoop, float InFirstDelay)
{
	// Clearing comes before the checks, so a zero or negative rate or a null object simply cancels
	// the old timer and leaves the handle invalid.
	ClearTimer(InOutHandle);
	if (InRate <= 0.f || !Object)
	{
		return;
	}
	FTimerData Timer;
	Timer.Owner = Object;
	Timer.OwnerWeak = FWeakObjectPtr(Object);
	Timer.Callback = std::move(Callback);
	Timer.Rate = InRate;
	Timer.bLoop = InbLoop;
	// A negative first delay means one full rate: at time 10 with rate 2 the timer expires at 12,
	// while a first delay of 0.5 gives 10.5.
	Timer.ExpireTime = InternalTime + (InFirstDelay >= 0.f ? InFirstDelay : InRate);
	InOutHandle = AddTimer(std::move(Timer));
}

FTimerHandle FTimerManager::InternalSetTimerForNextTick(const UObject* Object, std::function<void()> Callback)
{
	if (!Object)
	{
		return FTimerHandle();
	}
	FTimerData Timer;
	Timer.Owner = Object;
	Timer.OwnerWeak = FWeakObjectPtr(Object);
	Timer.Callback = std::move(Callback);
	Timer.ExpireTime = InternalTime;
	Timer.bNextTick = true;
	return AddTimer(std::move(Timer));
}

FTimerHandle FTimerManager::AddTimer(FTimerData&& Timer)
{
	Timer.Handle = NextTimerHandle();
	Timer.SetDuringTick = TickCount;
	FTimerHandle Handle;
	Handle.Handle = Timer.Handle;
	Timers.push_back(std::move(Timer));
	return Handle;
}

void FTimerManager::ClearTimer(FTimerHandle& InHandle)
{
	if (InHandle.IsValid())
	{
		std::erase_if(Timers, [&](const FTimerData& Timer) { return Timer.Handle == InHandle.Handle; });
	}
	InHandle.Invalidate();
}

void FTimerManager::ClearAllTimersForObject(const UObject* Object)
{
	if (Object)
	{
		std::erase_if(Timers, [&](const FTimerData& Timer) { return Timer.Owner == Object; });
	}
}

bool FTimerManager::IsTimerActive(FTimerHandle InHandle) const
{
	return InHandle.IsValid() &&
		std::any_of(Timers.begin(), Timers.end(), [&](const FTimerData& Timer) { return Timer.Handle == InHandle.Handle; });
}

bool FTimerManager::IsDue(const FTimerData& Timer) const
{
	// A timer set between ticks at count 5 is eligible when the next Tick makes it 6; one set by a
	// callback during that Tick carries 6 and waits for 7.
	return Timer.SetDuringTick < TickCount && (Timer.bNextTick || Timer.ExpireTime <= InternalTime);
}

int32 FTimerManager::FindNextDue() const
{
	int32 Best = INDEX_NONE;
	for (size_t Index = 0; Index < Timers.size(); ++Index)
	{
		const FTimerData& Timer = Timers[Index];
		if (!IsDue(Timer))
		{
			continue;
		}
		// Equal deadlines fall back to the lower handle, which is the timer set first.
		if (Best == INDEX_NONE || Timer.ExpireTime < Timers[static_cast<size_t>(Best)].ExpireTime ||
			(Timer.ExpireTime == Timers[static_cast<size_t>(Best)].ExpireTime &&
				Timer.Handle < Timers[static_cast<size_t>(Best)].Handle))
		{
			Best = static_cast<int32>(Index);
		}
	}
	return Best;
}

void FTimerManager::Tick(float DeltaSeconds)
{
	++TickCount;
	InternalTime += DeltaSeconds;
	// Callbacks may set and clear timers, so each round looks the list up afresh and the timer is taken
	// out (or re-armed) before its callback runs. Timers set by callbacks wait for the next Tick, so a
	// callback that sets its own timer again cannot keep this Tick going.
	for (int32 Index = FindNextDue(); Index != INDEX_NONE; Index = FindNextDue())
	{
		FTimerData& Timer = Timers[static_cast<size_t>(Index)];
		// An owner that is gone gets its timer dropped without a call.
		if (!Timer.OwnerWeak.IsValid())
		{
			Timers.erase(Timers.begin() + Index);
			continue;
		}
		std::function<void()> Callback;
		if (Timer.bLoop)
		{
			// Copied, because the callback may clear its own timer and destroy the stored function
			// while it runs.
			Callback = Timer.Callback;
			// Adding the rate to the old deadline avoids drift and makes up missed rounds: with
			// rate 1, due at 1, a first Tick of 3.5 s fires it three times and leaves it due at 4.
			Timer.ExpireTime += Timer.Rate;
		}
		else
		{
			Callback = std::move(Timer.Callback);
			Timers.erase(Timers.begin() + Index);
		}
		Callback();
	}
}

double FTimerManager::GetSecondsUntilNextTimer() const
{
	// Negative means there are no timers; an overdue or next-tick timer gives 0, so the caller can
	// tell the two apart.
	double Earliest = -1.0;
	for (const FTimerData& Timer : Timers)
	{
		const double Seconds = Timer.bNextTick ? 0.0 : std::max(0.0, Timer.ExpireTime - InternalTime);
		if (Earliest < 0.0 || Seconds < Earliest)
		{
			Earliest = Seconds;
		}
	}
	return Earliest;
}
