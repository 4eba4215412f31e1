#pragma once

#include "Containers/UnrealString.h"
#include "CoreTypes.h"
#include "EngineClock.h"

#include <memory>

class UGameInstance;
class UWorld;

// Start-up, frames and exit of the application, on the game thread.
//
// PreInit takes the command line, reads the settings and loads the linked modules and their classes
// (building every class's default object). Init makes the world, begins its play, makes the game
// instance of the class named by GameInstanceClass in [/Script/EngineSettings.GameMapsSettings] of the
// engine settings, and calls its Init. Each Tick ticks the world, then runs the work posted to the game
// thread. Between frames WaitForNextFrame sleeps until the next timer is due or work is posted; only while
// actors want per-frame ticks are frames paced, at most 60 a second. Exit calls the game instance's
// Shutdown and tears everything down.
class FEngineLoop
{
public:
	FEngineLoop();
	// Uses the given clock (not owned) for frame times and the idle wait.
	explicit FEngineLoop(IEngineClock& InClock);
	~FEngineLoop();
	FEngineLoop(const FEngineLoop&) = delete;
	FEngineLoop& operator=(const FEngineLoop&) = delete;

	int32 PreInit(int32 ArgC, char** ArgV);
	int32 Init();
	void Tick();
	void WaitForNextFrame();
	void Exit();

	// PreInit, Init, frames until an exit is requested, Exit. Returns the exit code.
	int32 Run(int32 ArgC, char** ArgV);

	// Asks the loop to end after the current frame; safe from any thread, and wakes an idle loop.
	static void RequestExit();
	// As RequestExit; Run then returns ExitStatus, the status the program ends with.
	static void RequestExitWithStatus(int32 ExitStatus);

	// Whether the project folder (FPaths::ProjectDir) and the settings the engine starts from are there.
	// When not, OutProblem names the folder that was looked in and what was expected in it. Nothing is
	// written: a program asks this before anything logs, since the log lives in the project folder.
	static bool FindProject(FString& OutProblem);

	UGameInstance* GetGameInstance() const { return GameInstance; }
	UWorld* GetWorld() const { return World; }

	// The shortest frame while actors tick, and the longest single idle wait when nothing is due.
	static constexpr double MinFrameSeconds = 1.0 / 60.0;
	static constexpr double MaxIdleWaitSeconds = 3600.0;

private:
	std::unique_ptr<IEngineClock> OwnedClock;
	IEngineClock* Clock;
	UWorld* World = nullptr;
	UGameInstance* GameInstance = nullptr;
	double LastFrameSeconds = 0.0;
};

bool IsEngineExitRequested();
