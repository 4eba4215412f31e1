#pragma once

#include "HAL/ExclusiveFileLock.h"
#include "LauncherOptions.h"
#include "ProgressView.h"
#include "TimerManager.h"
#include "UpdateTally.h"
#include "UserInterfaceAccess.h"
#include "corv_GameInstance.h"

// The default content: the game instance class the staged application is configured with. It gives the
// system's three events their bodies and drives the application from the console: after Init it starts
// the update (or the companion control the command line asks for), draws the progress the events report,
// and when nothing is in flight any more prints a summary and asks the engine to exit with a status:
// 0 updated, 1 a download failed or the install could not be put in order, 2 the update stopped before it
// finished, 64 bad usage, 69 the companion runs (no update under it), 75 another launcher is updating this
// install. An update, and a start of the companion, run only under the install lock, held until the process
// ends. It reaches the system only the way content does: callable functions by name, visible state by name.
class UConsoleLauncherGameInstance : public Ucorv_GameInstance
{
	DECLARE_CLASS(UConsoleLauncherGameInstance, Ucorv_GameInstance)

public:
	UConsoleLauncherGameInstance();

	// Event bodies, registered under the events' names.
	void OnInit();
	void OnProgramProgress(const int32& AllNum, const int32& currentNum);
	void OnAssetsProgress(const int32& AllNum, const int32& currentNum, const int32& current_company,
		const int32& All_company);

private:
	using FPollStep = void (UConsoleLauncherGameInstance::*)();

	// Runs on the first tick after Init: Init raises BP_Init before it sets the base URL, so the update
	// must not start from inside the event.
	void Start();

	// Takes the install lock and clears what writes of a cut-off run left; false (the run ended) when it
	// cannot be taken.
	bool LockInstall();
	void PollUpdate();
	// On a terminal: the bar of the file being downloaded, with how long it has taken so far.
	void ShowFileInFlight();
	// The world's time, which the progress view measures by.
	double Now() const;
	void FinishUpdate();
	// True while a downloader lives or some timer waits: the chain moves on only from those.
	bool IsUpdateInFlight() const;

	void StartCompanion();
	void PollCompanionStart();
	void StopCompanion();
	void PollCompanionStop();
	// Ends a -stop run, with the companion's status when -status was given too.
	void EndStop(int32 ExitStatus);
	void PrintCompanionStatus();
	bool IsCompanionRunning() const;

	void PollAgainIn(float Seconds, FPollStep Step);
	void EndRun(int32 ExitStatus);

	FUserInterfaceAccess System() const;

	FLauncherOptions Options;
	FExclusiveFileLock InstallLock;
	FUpdateTally Tally;
	FProgressView View;
	FTimerHandle PollTimer;
	int32 PollsLeft = 0;
	int32 UpdateStatus = 0;
};
