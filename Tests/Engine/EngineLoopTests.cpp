/*
 * Drives FEngineLoop through start-up, ticks, idle waits and exit, with test clocks that watch its
 * waiting. Some of the test classes append words to a shared journal, whose order shows when the
 * loop called them. A test names the game instance class in the project's config before PreInit;
 * Init, Tick, WaitForNextFrame and Exit then follow one by one, or Run goes through the whole
 * sequence. The manual clock records each wait and moves time by it, while the signalling clock
 * really sleeps and tells another thread when the loop goes idle.
 */
#include "Async/GameThreadTaskQueue.h"
#include "EngineClock.h"
#include "EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "LogCapture.h"
#include "Misc/CommandLine.h"
#include "Misc/ConfigCacheIni.h"
#include "Modules/ModuleManager.h"
#include "TestProject.h"
#include "UObject/Registration.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Shared by the module and the game instances below, so one list holds the order of calls across
// them. SetUp empties it for each test.
std::vector<std::string> GLoopJournal;

class ULoopTestGameInstance : public UGameInstance
{
	DECLARE_CLASS(ULoopTestGameInstance, UGameInstance)
public:
	void Init() override
	{
		// The text records the state at the moment of the call: the world must exist, have begun
		// play and already point back at this instance.
		const bool bPlaying = GetWorld() && GetWorld()->HasBegunPlay() && GetWorld()->GetGameInstance() == this;
		GLoopJournal.push_back(bPlaying ? "Init in a playing world" : "Init without a playing world");
	}
	void Shutdown() override { GLoopJournal.push_back("Shutdown"); }
};

// Gives the base's start-up event a body, as content does, without overriding Init.
class UContentTestGameInstance : public UGameInstance
{
	DECLARE_CLASS(UContentTestGameInstance, UGameInstance)
public:
	void ReceiveInit() { GLoopJournal.push_back("ReceiveInit"); }
};

class UExitingTestGameInstance : public UGameInstance
{
	DECLARE_CLASS(UExitingTestGameInstance, UGameInstance)
public:
	// The exit is put off to the next tick, so the request comes from within a running frame and
	// not during start-up.
	void Init() override { GetWorld()->GetTimerManager().SetTimerForNextTick(this, &UExitingTestGameInstance::Quit); }
	void Quit()
	{
		GLoopJournal.push_back("Quit");
		FEngineLoop::RequestExit();
	}
	void Shutdown() override { GLoopJournal.push_back("Shutdown"); }
};

class ALoopTestActor : public AActor
{
	DECLARE_CLASS(ALoopTestActor, AActor)
public:
	FTimerHandle Handle;
	// Counts the calls, so a test can tell a timer that fired once from one that fired twice or
	// not at all.
	int32 Fired = 0;
	void OnTimer() { ++Fired; }
};

class ALoopTickingActor : public AActor
{
	DECLARE_CLASS(ALoopTickingActor, AActor)
public:
	// This flag is what makes the loop keep a frame rate instead of sleeping until the next timer.
	ALoopTickingActor() { PrimaryActorTick.bCanEverTick = true; }
};

class FLoopTestModule : public FDefaultModuleImpl
{
public:
	void StartupModule() override { GLoopJournal.push_back("module started"); }
	void ShutdownModule() override { GLoopJournal.push_back("module shut down"); }
};

// Time moves only when the loop waits: a wait that is not cut short by posted work lasts its full length.
class FManualClock final : public IEngineClock
{
public:
	// Starting well above zero catches code that mistakes the clock's reading for time elapsed
	// since start-up.
	double Now = 1000.0;
	std::vector<double> Waits;

	double NowSeconds() const override { return Now; }
	void WaitForWork(double MaxSeconds) override
	{
		Waits.push_back(MaxSeconds);
		// With work pending, the wait returns at once and no time passes; otherwise the clock
		// jumps by the full wait, so a test can skip an hour without sleeping.
		if (!FGameThreadTaskQueue::Get().HasPending())
		{
			Now += MaxSeconds;
		}
	}
};

// The real clock and wait, with a signal once the loop has gone idle.
class FSignallingClock final : public IEngineClock
{
public:
	std::promise<void> Idle;
	double LastWait = 0.0;

	double NowSeconds() const override
	{
		return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
	}
	void WaitForWork(double MaxSeconds) override
	{
		LastWait = MaxSeconds;
		// The exchange lets just the first wait signal, because setting a promise's value twice
		// throws an exception.
		if (!bSignalled.exchange(true))
		{
			Idle.set_value();
		}
		// The signal goes out before the real wait begins. Work posted in between must therefore
		// end the wait as well, or the loop would sleep on with work in its queue.
		FGameThreadTaskQueue::Get().WaitForWork(MaxSeconds);
	}

private:
	std::atomic<bool> bSignalled{false};
};
}

IMPLEMENT_MODULE(FLoopTestModule, EngineLoopTestModule)

IMPLEMENT_PACKAGE(EngineLoopTests, "/Script/EngineLoopTests")
IMPLEMENT_CLASS(ULoopTestGameInstance, "/Script/EngineLoopTests", "LoopTestGameInstance")
void ULoopTestGameInstance::StaticRegisterNatives(FClassBuilder&)
{
}
IMPLEMENT_CLASS(UContentTestGameInstance, "/Script/EngineLoopTests", "ContentTestGameInstance")
void UContentTestGameInstance::StaticRegisterNatives(FClassBuilder& Builder)
{
	// Registering the method by name as an event is what lets the base class's start-up event
	// reach it, since Init is not overridden.
	Builder.Function<&UContentTestGameInstance::ReceiveInit>(TEXT("ReceiveInit"), FUNC_Event | FUNC_BlueprintEvent);
}
IMPLEMENT_CLASS(UExitingTestGameInstance, "/Script/EngineLoopTests", "ExitingTestGameInstance")
void UExitingTestGameInstance::StaticRegisterNatives(FClassBuilder&)
{
}
IMPLEMENT_CLASS(ALoopTestActor, "/Script/EngineLoopTests", "LoopTestActor")
void ALoopTestActor::StaticRegisterNatives(FClassBuilder&)
{
}
IMPLEMENT_CLASS(ALoopTickingActor, "/Script/EngineLoopTests", "LoopTickingActor")
void ALoopTickingActor::StaticRegisterNatives(FClassBuilder&)
{
}

class EngineLoopTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		GLoopJournal.clear();
		// Runs whatever an earlier test left in the global queue, so that it can neither cut short
		// a wait nor run inside this test's ticks.
		FGameThreadTaskQueue::Get().ProcessPending();
	}
	void TearDown() override
	{
		FCommandLine::Set(TEXT(""));
		GConfig->Empty();
	}

	void UseGameInstanceClass(const std::string& ClassPath)
	{
		FTestProject::WriteFile(Project.Path("Config/DefaultEngine.ini"),
			"[/Script/EngineSettings.GameMapsSettings]\nGameInstanceClass=" + ClassPath + "\n");
	}

	int32 PreInit(FEngineLoop& Loop)
	{
		// The strings and the pointers to them are fixture members, so the argument array stays
		// valid after this method returns.
		Args = {"corvessa"};
		ArgV.clear();
		for (std::string& Arg : Args)
		{
			ArgV.push_back(Arg.data());
		}
		return Loop.PreInit(static_cast<int32>(ArgV.size()), ArgV.data());
	}

	FTestProject Project;
	std::vector<std::string> Args;
	std::vector<char*> ArgV;
};

TEST_F(EngineLoopTest, StartsTheConfiguredGameInstanceInAPlayingWorldAndShutsItDown)
{
	UseGameInstanceClass("/Script/EngineLoopTests.LoopTestGameInstance");
	FManualClock Clock;
	FEngineLoop Loop(Clock);
	ASSERT_EQ(PreInit(Loop), 0);
	// The module is up after PreInit, before Init creates the game instance. The journal confirms
	// that order at the end.
	EXPECT_TRUE(FModuleManager::Get().IsModuleLoaded(TEXT("EngineLoopTestModule")));
	ASSERT_EQ(Loop.Init(), 0);

	ASSERT_NE(Loop.GetGameInstance(), nullptr);
	EXPECT_EQ(Loop.GetGameInstance()->GetClass(), ULoopTestGameInstance::StaticClass());
	EXPECT_EQ(Loop.GetWorld()->GetGameInstance(), Loop.GetGameInstance());
	Loop.Tick();
	Loop.Exit();
	EXPECT_EQ(Loop.GetGameInstance(), nullptr);
	EXPECT_FALSE(FModuleManager::Get().IsModuleLoaded(TEXT("EngineLoopTestModule")));
	// Tear-down mirrors start-up: the game instance shuts down while the module is still loaded,
	// and the module goes last.
	EXPECT_EQ(GLoopJournal,
		(std::vector<std::string>{"module started", "Init in a playing world", "Shutdown", "module shut down"}));
}

TEST_F(EngineLoopTest, ContentSubclassGetsTheBaseStartUpEvent)
{
	UseGameInstanceClass("/Script/EngineLoopTests.ContentTestGameInstance");
	FManualClock Clock;
	FEngineLoop Loop(Clock);
	PreInit(Loop);
	Loop.Init();
	EXPECT_EQ(Loop.GetGameInstance()->GetClass(), UContentTestGameInstance::StaticClass());
	// One ReceiveInit entry shows that the base's own Init ran and called the event exactly once.
	EXPECT_EQ(GLoopJournal, (std::vector<std::string>{"module started", "ReceiveInit"}));
}

TEST_F(EngineLoopTest, UnknownGameInstanceClassFallsBackToTheEnginesOwnWithAWarning)
{
	struct FCase
	{
		const char* Setting;
		size_t Warnings;
	};
	// The first path names no class, and the second names a real class that is an actor and not a
	// game instance; each earns one warning. Having no setting at all is normal and must fall back
	// silently.
	const FCase Cases[] = {
		{"/Script/EngineLoopTests.NoSuchClass", 1},
		{"/Script/EngineLoopTests.LoopTestActor", 1},
		{nullptr, 0},
	};
	for (const FCase& Case : Cases)
	{
		if (Case.Setting)
		{
			UseGameInstanceClass(Case.Setting);
		}
		else
		{
			FTestProject::WriteFile(Project.Path("Config/DefaultEngine.ini"), "");
		}
		FManualClock Clock;
		FEngineLoop Loop(Clock);
		PreInit(Loop);
		// Capturing begins after PreInit, so the count covers what Init logs while it chooses the
		// class.
		FLogCapture Log;
		Loop.Init();
		EXPECT_EQ(Loop.GetGameInstance()->GetClass(), UGameInstance::StaticClass()) << (Case.Setting ? Case.Setting : "no setting");
		EXPECT_EQ(Log.MessagesContaining("GameInstanceClass").size(), Case.Warnings);
	}
}

TEST_F(EngineLoopTest, RunTicksUntilAnExitIsRequestedThenShutsDown)
{
	UseGameInstanceClass("/Script/EngineLoopTests.ExitingTestGameInstance");
	FManualClock Clock;
	FEngineLoop Loop(Clock);
	Args = {"corvessa"};
	ArgV = {Args[0].data()};
	// Run does PreInit, Init, the frames and Exit by itself, and returns once Quit has asked for
	// the exit. Without that request the call would not come back.
	EXPECT_EQ(Loop.Run(1, ArgV.data()), 0);
	EXPECT_TRUE(IsEngineExitRequested());
	EXPECT_EQ(GLoopJournal, (std::vector<std::string>{"module started", "Quit", "Shutdown", "module shut down"}));
}

TEST_F(EngineLoopTest, IdleWaitLastsUntilTheNextTimerOrOneFrameWhileActorsTick)
{
	UseGameInstanceClass("/Script/EngineLoopTests.LoopTestGameInstance");
	FManualClock Clock;
	FEngineLoop Loop(Clock);
	PreInit(Loop);
	Loop.Init();
	UWorld* World = Loop.GetWorld();

	// Each wait follows a tick, as in a real frame, because the time left is measured from the
	// frame that has just run.
	Loop.Tick();
	Loop.WaitForNextFrame();
	ASSERT_EQ(Clock.Waits.size(), 1u);
	EXPECT_EQ(Clock.Waits.back(), FEngineLoop::MaxIdleWaitSeconds) << "with nothing due the loop sleeps until work comes";

	Loop.Tick();
	ALoopTestActor* Actor = World->SpawnActor<ALoopTestActor>();
	World->GetTimerManager().SetTimer(Actor->Handle, Actor, &ALoopTestActor::OnTimer, 5.f);
	// The timer was set for 5 seconds and the frame used 1, so 4 remain. The manual clock then
	// moves by those 4, and the following tick finds the timer due.
	Clock.Now += 1.0; // the frame's own work took a second
	Loop.WaitForNextFrame();
	EXPECT_DOUBLE_EQ(Clock.Waits.back(), 4.0) << "the wait must end when the timer is due";
	Loop.Tick();
	EXPECT_EQ(Actor->Fired, 1);

	World->GetTimerManager().SetTimerForNextTick(Actor, &ALoopTestActor::OnTimer);
	// The number of waits is compared because the loop must skip WaitForWork altogether, not call
	// it with a length of zero.
	const size_t WaitsBefore = Clock.Waits.size();
	Loop.WaitForNextFrame();
	EXPECT_EQ(Clock.Waits.size(), WaitsBefore) << "a waiting next-tick call must not be slept over";
	Loop.Tick();
	EXPECT_EQ(Actor->Fired, 2);

	World->SpawnActor<ALoopTickingActor>();
	Loop.Tick();
	Loop.WaitForNextFrame();
	// No time passes between this tick and the wait on the manual clock, so the whole minimum
	// frame length is left to wait.
	EXPECT_DOUBLE_EQ(Clock.Waits.back(), FEngineLoop::MinFrameSeconds) << "ticking actors get at most 60 frames a second";
}

TEST_F(EngineLoopTest, TimerSetByPostedWorkCountsFromTheFrameThatRanTheWork)
{
	UseGameInstanceClass("/Script/EngineLoopTests.LoopTestGameInstance");
	FManualClock Clock;
	FEngineLoop Loop(Clock);
	PreInit(Loop);
	Loop.Init();
	ALoopTestActor* Actor = Loop.GetWorld()->SpawnActor<ALoopTestActor>();
	Loop.Tick();
	Loop.WaitForNextFrame(); // an hour passes with nothing to do

	// The work is queued after the long wait and runs inside the next tick, so the timer is set in
	// a frame whose clock has just jumped ahead.
	FGameThreadTaskQueue::Get().Enqueue(
		[Actor] { Actor->GetWorldTimerManager().SetTimer(Actor->Handle, Actor, &ALoopTestActor::OnTimer, 5.f); });
	Loop.Tick();
	EXPECT_EQ(Actor->Fired, 0) << "the hour slept before the work arrived must not count towards its timer";
	Loop.WaitForNextFrame();
	// All 5 seconds are still left. Had the timer started from the frame before the wait, it would
	// have fired in the tick above.
	EXPECT_DOUBLE_EQ(Clock.Waits.back(), 5.0);
	Loop.Tick();
	EXPECT_EQ(Actor->Fired, 1);
}

TEST_F(EngineLoopTest, WorkPostedFromAnotherThreadWakesTheIdleLoopAtOnce)
{
	UseGameInstanceClass("/Script/EngineLoopTests.LoopTestGameInstance");
	FSignallingClock Clock;
	// The future is taken before the loop runs, and the poster thread blocks on it until the first
	// wait signals.
	std::future<void> Idle = Clock.Idle.get_future();
	FEngineLoop Loop(Clock);
	PreInit(Loop);
	Loop.Init();
	ALoopTestActor* Actor = Loop.GetWorld()->SpawnActor<ALoopTestActor>();
	// Gives the loop a due time 3000 seconds away, so the wait it asks for is long but still set
	// by a timer.
	Loop.GetWorld()->GetTimerManager().SetTimer(Actor->Handle, Actor, &ALoopTestActor::OnTimer, 3000.f);
	Loop.Tick();

	std::atomic<bool> bRan{false};
	std::thread Poster([&] {
		Idle.wait();
		FGameThreadTaskQueue::Get().Enqueue([&] { bRan = true; });
	});
	// The loop means to sleep until the timer, nearly an hour; only the posted work can end the wait in
	// time for this test to finish.
	Loop.WaitForNextFrame();
	Poster.join();
	// The real clock runs on between setting the timer and waiting, so the wait falls a little
	// short of 3000 seconds. A loose lower bound avoids depending on the machine's speed.
	EXPECT_GT(Clock.LastWait, 2000.0);
	// Joining the poster first makes sure the work is already queued, so a false flag here means
	// that it has not run yet.
	EXPECT_FALSE(bRan) << "posted work runs in the loop's next frame, not on the posting thread";
	Loop.Tick();
	EXPECT_TRUE(bRan);
	EXPECT_EQ(Actor->Fired, 0);
}

TEST_F(EngineLoopTest, ExitRequestedFromAnotherThreadEndsAnIdleRun)
{
	UseGameInstanceClass("/Script/EngineLoopTests.LoopTestGameInstance");
	FSignallingClock Clock;
	std::future<void> Idle = Clock.Idle.get_future();
	// The thread waits for the idle signal, so the request arrives when the loop is about to sleep
	// or already sleeping. Setting a flag alone would not do: the request must also wake the wait.
	std::thread Requester([&] {
		Idle.wait();
		FEngineLoop::RequestExit();
	});
	FEngineLoop Loop(Clock);
	Args = {"corvessa"};
	ArgV = {Args[0].data()};
	EXPECT_EQ(Loop.Run(1, ArgV.data()), 0);
	Requester.join();
	// No timer was set, so the loop asked for its longest wait. Run returning promptly shows that
	// the request cut that wait short.
	EXPECT_EQ(Clock.LastWait, FEngineLoop::MaxIdleWaitSeconds);
	// The last journal entry shows that an exit asked for by another thread still goes through the
	// full shutdown.
	EXPECT_EQ(GLoopJournal.back(), "module shut down");
}
