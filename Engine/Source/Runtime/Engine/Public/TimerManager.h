#pragma once

#include "CoreTypes.h"
#include "UObject/ObjectMacros.h"
#include "UObject/WeakObjectPtr.h"

#include <functional>
#include <vector>

class UObject;

// Names one timer of a timer manager. An invalid handle names none; a handle stays valid after its timer
// has fired or been cleared elsewhere, and then simply names no active timer.
struct FTimerHandle
{
	DECLARE_STRUCT(FTimerHandle)

	bool IsValid() const { return Handle != 0; }
	void Invalidate() { Handle = 0; }
	bool operator==(const FTimerHandle& Other) const = default;

private:
	friend class FTimerManager;
	uint64 Handle = 0;
};

// The timers of one world. Time advances only through Tick, so whoever ticks the world owns the clock.
// A timer calls a member function of a UObject; it never runs once that object is gone, and every
// callback runs on the game thread inside Tick, never inside the call that set it. Callbacks may set and
// clear timers, this one included.
class FTimerManager
{
public:
	// Calls Object->Method() InRate seconds from now (or after InFirstDelay when that is not negative),
	// then every InRate seconds when InbLoop. Whatever InOutHandle held is cleared first; a rate that is
	// not positive sets nothing and leaves the handle invalid.
	template <class T>
	void SetTimer(FTimerHandle& InOutHandle, T* Object, void (T::*Method)(), float InRate, bool InbLoop = false,
		float InFirstDelay = -1.f)
	{
		InternalSetTimer(InOutHandle, Object, [Object, Method] { (Object->*Method)(); }, InRate, InbLoop, InFirstDelay);
	}

	// Calls Object->Method() during the next Tick that starts after this call.
	template <class T>
	FTimerHandle SetTimerForNextTick(T* Object, void (T::*Method)())
	{
		return InternalSetTimerForNextTick(Object, [Object, Method] { (Object->*Method)(); });
	}

	// Ends the timer and invalidates the handle.
	void ClearTimer(FTimerHandle& InHandle);
	void ClearAllTimersForObject(const UObject* Object);
	// True while the timer waits to fire (a looping timer stays active until it is cleared).
	bool IsTimerActive(FTimerHandle InHandle) const;

	// Advances time and runs every timer that has come due, the earliest first, and the next-tick calls
	// set before this Tick began.
	void Tick(float DeltaSeconds);

	// Seconds until the earliest active timer is due: 0 when one is due or a next-tick call waits,
	// negative when no timer is active.
	double GetSecondsUntilNextTimer() const;

private:
	struct FTimerData
	{
		uint64 Handle = 0;
		const UObject* Owner = nullptr;
		FWeakObjectPtr OwnerWeak;
		std::function<void()> Callback;
		double ExpireTime = 0.0;
		double Rate = 0.0;
		bool bLoop = false;
		bool bNextTick = false;
		// A timer set during a Tick is due at the earliest in the Tick after it.
		uint64 SetDuringTick = 0;
	};

	void InternalSetTimer(FTimerHandle& InOutHandle, const UObject* Object, std::function<void()> Callback,
		float InRate, bool InbLoop, float InFirstDelay);
	FTimerHandle InternalSetTimerForNextTick(const UObject* Object, std::function<void()> Callback);
	FTimerHandle AddTimer(FTimerData&& Timer);
	bool IsDue(const FTimerData& Timer) const;
	// Index of the due timer to run next, or INDEX_NONE.
	int32 FindNextDue() const;

	std::vector<FTimerData> Timers;
	double InternalTime = 0.0;
	uint64 TickCount = 0;
};
