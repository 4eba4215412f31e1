/*
 * Drives a world's timer manager by hand: time moves just when a test calls Tick with chosen
 * seconds, so the results do not depend on the clock. The fixture builds a new world and actor for
 * each test, the test sets timers on the actor or another object, and callbacks raise counters.
 * Where order matters, they also write to a shared journal. Together the tests fix when a timer is
 * due, what a handle says about it, and that a dead owner is never called.
 */
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "TimerManager.h"
#include "UObject/Registration.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Shared by the actor's callbacks and cleared in SetUp, so entries from one test cannot reach the
// next.
std::vector<std::string> GJournal;

class ATimerTestActor : public AActor
{
	DECLARE_CLASS(ATimerTestActor, AActor)
public:
	FTimerHandle Handle;
	int32 Fired = 0;
	int32 NextTickRuns = 0;

	void OnTimer()
	{
		++Fired;
		GJournal.push_back("timer");
	}
	void OnNextTick()
	{
		++NextTickRuns;
		GJournal.push_back("next tick");
	}
	// Sets the call first and writes its own entry second. Were the call run at once, "next tick"
	// would stand before "caller returns" in the journal.
	void DeferWork()
	{
		GetWorldTimerManager().SetTimerForNextTick(this, &ATimerTestActor::OnNextTick);
		GJournal.push_back("caller returns");
	}
	void DeferFromTimer()
	{
		OnTimer();
		DeferWork();
	}
	// Sets its own handle again while its callback is still running. The first delay of 0 makes
	// the new timer due at once, which would loop within one tick if the manager did not hold it
	// back.
	void RearmFromTimer()
	{
		OnTimer();
		GetWorldTimerManager().SetTimer(Handle, this, &ATimerTestActor::RearmFromTimer, 1.f, false, 0.f);
	}
};

// Timers are not only for actors: any object can own one.
class UTimerTarget : public UObject
{
	DECLARE_CLASS(UTimerTarget, UObject)
public:
	int32 Fired = 0;
	void OnTimer() { ++Fired; }
};
}

IMPLEMENT_PACKAGE(TimerTests, "/Script/TimerTests")
IMPLEMENT_CLASS(ATimerTestActor, "/Script/TimerTests", "TimerTestActor")
void ATimerTestActor::StaticRegisterNatives(FClassBuilder&)
{
}
IMPLEMENT_CLASS(UTimerTarget, "/Script/TimerTests", "TimerTarget")
void UTimerTarget::StaticRegisterNatives(FClassBuilder&)
{
}

class TimerTest : public ::testing::Test
{
protected:
	// The world must have begun play before the actor is spawned into it. A failed assertion here
	// keeps the test body from running with a null actor.
	void SetUp() override
	{
		GJournal.clear();
		World.reset(NewObject<UWorld>());
		World->BeginPlay();
		Actor = World->SpawnActor<ATimerTestActor>();
		ASSERT_NE(Actor, nullptr);
	}

	FTimerManager& Timers() { return World->GetTimerManager(); }

	// The fixture owns the world through this pointer; Actor is a plain pointer that it does not
	// delete.
	std::unique_ptr<UWorld> World;
	ATimerTestActor* Actor = nullptr;
};

TEST_F(TimerTest, OneShotFiresOnceAfterItsDelay)
{
	Timers().SetTimer(Actor->Handle, Actor, &ATimerTestActor::OnTimer, 2.f);
	EXPECT_TRUE(Actor->Handle.IsValid());
	EXPECT_TRUE(Timers().IsTimerActive(Actor->Handle));

	// 1.5 and 0.5 add up to exactly 2 in floating point, so the second tick lands right on the due
	// time, which must count as reached.
	World->Tick(1.5f);
	EXPECT_EQ(Actor->Fired, 0) << "fired before its delay";
	World->Tick(0.5f);
	EXPECT_EQ(Actor->Fired, 1);
	EXPECT_FALSE(Timers().IsTimerActive(Actor->Handle));
	World->Tick(10.f);
	EXPECT_EQ(Actor->Fired, 1) << "a one-shot timer fired again";
}

TEST_F(TimerTest, LoopingTimerUsesItsFirstDelayThenItsRateAndCatchesUp)
{
	// With a first delay of 0.25 and a rate of 1, calls are due at 0.25, 1.25, 2.25, 3.25 and
	// 4.25. The ticks reach 0.25, 0.75, 1.25 and 4.25 seconds, giving 1, 1, 2 and 5 calls; the
	// last tick makes up three.
	Timers().SetTimer(Actor->Handle, Actor, &ATimerTestActor::OnTimer, 1.f, true, 0.25f);
	World->Tick(0.25f);
	EXPECT_EQ(Actor->Fired, 1);
	World->Tick(0.5f);
	EXPECT_EQ(Actor->Fired, 1);
	World->Tick(0.5f);
	EXPECT_EQ(Actor->Fired, 2);
	World->Tick(3.f);
	EXPECT_EQ(Actor->Fired, 5) << "every period that passed in a long frame calls once";
	EXPECT_TRUE(Timers().IsTimerActive(Actor->Handle));

	Timers().ClearTimer(Actor->Handle);
	EXPECT_FALSE(Actor->Handle.IsValid());
	World->Tick(5.f);
	EXPECT_EQ(Actor->Fired, 5);
}

TEST_F(TimerTest, ClearingOrReplacingATimerEndsTheOldOne)
{
	Timers().SetTimer(Actor->Handle, Actor, &ATimerTestActor::OnTimer, 1.f);
	Timers().ClearTimer(Actor->Handle);
	EXPECT_FALSE(Actor->Handle.IsValid());
	World->Tick(2.f);
	EXPECT_EQ(Actor->Fired, 0) << "a cleared timer fired";

	Timers().SetTimer(Actor->Handle, Actor, &ATimerTestActor::OnTimer, 1.f);
	// SetTimer overwrites the handle it is given, so a copy is needed to ask about the old timer.
	const FTimerHandle First = Actor->Handle;
	Timers().SetTimer(Actor->Handle, Actor, &ATimerTestActor::OnTimer, 3.f);
	EXPECT_FALSE(Timers().IsTimerActive(First)) << "setting a handle again must end what it held";
	// The replaced timer would have fired at this point; the new one is due two seconds later.
	World->Tick(1.f);
	EXPECT_EQ(Actor->Fired, 0);
	World->Tick(2.f);
	EXPECT_EQ(Actor->Fired, 1);

	Timers().SetTimer(Actor->Handle, Actor, &ATimerTestActor::OnTimer, 0.f);
	EXPECT_FALSE(Actor->Handle.IsValid()) << "a rate of zero sets no timer";
}

TEST_F(TimerTest, NextTickCallRunsAfterTheCallerReturnedAndNotInTheTickThatSetIt)
{
	Actor->DeferWork();
	EXPECT_EQ(Actor->NextTickRuns, 0) << "ran inside the call that set it";
	// A tick of zero seconds still runs next-tick calls, as they wait for a tick and not for time.
	World->Tick(0.f);
	EXPECT_EQ(GJournal, (std::vector<std::string>{"caller returns", "next tick"}));
	World->Tick(0.f);
	EXPECT_EQ(Actor->NextTickRuns, 1) << "a next-tick call ran twice";

	GJournal.clear();
	// DeferFromTimer runs inside a tick and queues OnNextTick there. The journal must show no
	// "next tick" until another Tick, when the count goes from 1 to 2.
	Timers().SetTimer(Actor->Handle, Actor, &ATimerTestActor::DeferFromTimer, 1.f);
	World->Tick(1.f);
	EXPECT_EQ(GJournal, (std::vector<std::string>{"timer", "caller returns"}))
		<< "a next-tick call set during a tick belongs to the following tick";
	World->Tick(0.f);
	EXPECT_EQ(Actor->NextTickRuns, 2);
}

TEST_F(TimerTest, CallbackSettingItsOwnTimerAgainWaitsForTheNextTick)
{
	Timers().SetTimer(Actor->Handle, Actor, &ATimerTestActor::RearmFromTimer, 1.f);
	World->Tick(1.f);
	EXPECT_EQ(Actor->Fired, 1) << "a timer set with no delay inside a callback ran in the same tick";
	// Zero means that a timer is due now, which differs from the negative answer given when none
	// is active.
	EXPECT_EQ(Timers().GetSecondsUntilNextTimer(), 0.0);
	World->Tick(0.f);
	EXPECT_EQ(Actor->Fired, 2);
}

TEST_F(TimerTest, DestroyedActorsTimersNeverFire)
{
	// Covers three kinds at once: a one-shot, a looping timer under a separate handle and a
	// next-tick call. Destroying the actor must end them all without any being cleared by hand.
	FTimerHandle Looping;
	Timers().SetTimer(Actor->Handle, Actor, &ATimerTestActor::OnTimer, 1.f);
	Timers().SetTimer(Looping, Actor, &ATimerTestActor::OnTimer, 0.5f, true);
	const FTimerHandle NextTick = Timers().SetTimerForNextTick(Actor, &ATimerTestActor::OnNextTick);
	ASSERT_TRUE(Actor->Destroy());

	EXPECT_FALSE(Timers().IsTimerActive(Actor->Handle));
	EXPECT_FALSE(Timers().IsTimerActive(Looping));
	EXPECT_FALSE(Timers().IsTimerActive(NextTick));
	// Long enough for both timed calls to have come due, so an empty journal is not just a matter
	// of waiting.
	World->Tick(5.f);
	EXPECT_TRUE(GJournal.empty()) << "a destroyed actor's timer fired";
	EXPECT_LT(Timers().GetSecondsUntilNextTimer(), 0.0);
}

TEST_F(TimerTest, TimerOfAnObjectThatWasDeletedNeverFires)
{
	UTimerTarget* Target = NewObject<UTimerTarget>();
	FTimerHandle Handle;
	Timers().SetTimer(Handle, Target, &UTimerTarget::OnTimer, 1.f);
	// The object is deleted with its timer still set, so the manager has to notice by itself that
	// the owner is gone.
	delete Target;
	// A new object may take the freed memory; the timer must still not call into it.
	std::unique_ptr<UTimerTarget> Successor(NewObject<UTimerTarget>());
	World->Tick(2.f);
	EXPECT_EQ(Successor->Fired, 0);
	EXPECT_FALSE(Timers().IsTimerActive(Handle));
}

TEST_F(TimerTest, SecondsUntilNextTimerFollowsTheEarliestTimer)
{
	EXPECT_LT(Timers().GetSecondsUntilNextTimer(), 0.0) << "no timer is active";
	FTimerHandle Later;
	// The later timer is set first, so an answer based on the order of setting would give 9
	// instead of 5.
	Timers().SetTimer(Later, Actor, &ATimerTestActor::OnTimer, 9.f);
	Timers().SetTimer(Actor->Handle, Actor, &ATimerTestActor::OnTimer, 5.f);
	EXPECT_DOUBLE_EQ(Timers().GetSecondsUntilNextTimer(), 5.0);
	World->Tick(2.f);
	EXPECT_DOUBLE_EQ(Timers().GetSecondsUntilNextTimer(), 3.0);
	Timers().SetTimerForNextTick(Actor, &ATimerTestActor::OnNextTick);
	// The pending next-tick call counts as due now and goes ahead of the timer that has 3 seconds
	// left.
	EXPECT_DOUBLE_EQ(Timers().GetSecondsUntilNextTimer(), 0.0);
}
