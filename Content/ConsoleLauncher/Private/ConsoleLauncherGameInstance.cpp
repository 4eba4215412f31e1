#include "ConsoleLauncherGameInstance.h"

#include "Engine/World.h"
#include "EngineLoop.h"
#include "GameFramework/Actor.h"
#include "HAL/TemporaryFileName.h"
#include "Misc/CommandLine.h"
#include "Misc/Paths.h"
#include "UObject/UObjectGlobals.h"

#include <cstdio>
#include <unistd.h>

namespace
{
// Exit statuses of the launcher.
constexpr int32 StatusOk = 0;
constexpr int32 StatusFailed = 1; // a download failed, or the companion did not start or stop
constexpr int32 StatusUnfinished = 2;
constexpr int32 StatusUsage = 64;
constexpr int32 StatusCompanionRunning = 69; // the companion runs, so its install is not updated under it
constexpr int32 StatusInstallLocked = 75; // another launcher is updating this install

// How often the launcher looks whether the update is still in flight: often enough that the end shows at
// once, rarely enough to cost nothing next to a download.
constexpr float UpdatePollSeconds = 0.02f;
// Starting and stopping the companion are requests; the launcher watches for their effect this long.
constexpr float CompanionPollSeconds = 0.1f;
constexpr int32 CompanionStartPolls = 100;
constexpr int32 CompanionStopPolls = 50;

const TCHAR* const DownloaderClassPath = TEXT("/Script/corvessa.BackStage_Down_Asset");
// The install lock, below the project's Saved/ folder.
const TCHAR* const InstallLockFile = TEXT("corvessa.lock");
}

UConsoleLauncherGameInstance::UConsoleLauncherGameInstance() : View(stdout, ::isatty(STDOUT_FILENO) == 1)
{
}

FUserInterfaceAccess UConsoleLauncherGameInstance::System() const
{
	return FUserInterfaceAccess(const_cast<UConsoleLauncherGameInstance*>(this));
}

void UConsoleLauncherGameInstance::OnInit()
{
	FString Error;
	if (!FLauncherOptions::Parse(FCommandLine::Get(), Options, Error))
	{
		std::fprintf(stderr, "corvessa: %s\n%s", *Error, FLauncherOptions::Usage());
		EndRun(StatusUsage);
		return;
	}
	if (Options.bHelp)
	{
		std::fputs(FLauncherOptions::Usage(), stdout);
		EndRun(StatusOk);
		return;
	}
	GetWorld()->GetTimerManager().SetTimerForNextTick(this, &ThisClass::Start);
}

void UConsoleLauncherGameInstance::Start()
{
	if (Options.bStop)
	{
		StopCompanion();
		return;
	}
	if (Options.bStatus)
	{
		PrintCompanionStatus();
		EndRun(StatusOk);
		return;
	}
	if (!Options.WantsUpdate() && !Options.bLaunch)
	{
		const FString Version = System().ReadString(TEXT("Corv_Version_Num"));
		View.Message(FString(TEXT("Update skipped; installed package version: ")) +
			(Version.IsEmpty() ? FString(TEXT("none")) : Version));
		EndRun(StatusOk);
		return;
	}
	// The companion starts only from a whole install: never while another launcher changes it.
	if (!LockInstall())
	{
		return;
	}
	if (!Options.WantsUpdate())
	{
		StartCompanion();
		return;
	}
	// A running companion writes its database and runs from the install: neither is changed under it.
	if (IsCompanionRunning())
	{
		View.Message(TEXT("Brannoch is running; close it before updating."));
		EndRun(StatusCompanionRunning);
		return;
	}
	View.Message(TEXT("Updating Brannoch..."));
	if (!System().Call(TEXT("G_Down_Load_program")))
	{
		EndRun(StatusUnfinished);
		return;
	}
	PollAgainIn(UpdatePollSeconds, &ThisClass::PollUpdate);
}

bool UConsoleLauncherGameInstance::LockInstall()
{
	const FString SavedDir = FPaths::ConvertRelativePathToFull(FPaths::ProjectSavedDir());
	switch (InstallLock.TryAcquire(SavedDir + InstallLockFile))
	{
	case EFileLockResult::Acquired:
		// Only the holder may clear temporary files: nobody else writes below Saved/ now.
		FTemporaryFileName::DeleteLeftoversBelow(SavedDir);
		return true;
	case EFileLockResult::HeldElsewhere:
		View.Message(TEXT("Another launcher is updating this install; try again when it has finished."));
		EndRun(StatusInstallLocked);
		return false;
	case EFileLockResult::Failed:
		break;
	}
	View.Message(FString(TEXT("The install lock could not be taken: ")) + SavedDir + InstallLockFile);
	EndRun(StatusUnfinished);
	return false;
}

void UConsoleLauncherGameInstance::OnProgramProgress(const int32& AllNum, const int32& currentNum)
{
	// Both phases report through this event; the program phase has ended when the necessary assets come.
	const FUserInterfaceAccess Access = System();
	const bool bTimedOut = Access.ReadBool(TEXT("Down_timer_out"));
	const bool bSpaceNotEnough = Access.ReadBool(TEXT("Down_space_no_enough"));
	if (Access.ReadBool(TEXT("Down_Load_program_isok")))
	{
		Tally.RecordNecessaryAsset(AllNum, currentNum, bTimedOut, bSpaceNotEnough);
		View.ShowBar(FProgressView::NecessaryBar(currentNum, AllNum), Now());
	}
	else
	{
		Tally.RecordProgramFile(AllNum, currentNum, bTimedOut, bSpaceNotEnough);
		View.ShowBar(FProgressView::ProgramBar(currentNum, AllNum), Now());
	}
}

void UConsoleLauncherGameInstance::OnAssetsProgress(const int32& AllNum, const int32& currentNum,
	const int32& current_company, const int32& All_company)
{
	const FUserInterfaceAccess Access = System();
	// The event that closes the phase repeats totals rather than reporting a file.
	if (Access.ReadBool(TEXT("Down_Load_Asset_isok")))
	{
		return;
	}
	Tally.RecordCompanyAsset(current_company, All_company, AllNum, currentNum, Access.ReadBool(TEXT("Down_timer_out")),
		Access.ReadBool(TEXT("Down_space_no_enough")));
	View.ShowBar(FProgressView::CompanyBar(current_company, All_company, currentNum, AllNum), Now());
}

void UConsoleLauncherGameInstance::PollUpdate()
{
	if (IsUpdateInFlight())
	{
		ShowFileInFlight();
		PollAgainIn(UpdatePollSeconds, &ThisClass::PollUpdate);
		return;
	}
	FinishUpdate();
}

bool UConsoleLauncherGameInstance::IsUpdateInFlight() const
{
	UWorld* World = GetWorld();
	// This poll's own timer has fired and is gone, so any timer left belongs to the chain.
	if (World->GetTimerManager().GetSecondsUntilNextTimer() >= 0.0)
	{
		return true;
	}
	const UClass* DownloaderClass = FindClassByPath(DownloaderClassPath);
	for (const AActor* Actor : World->GetActors())
	{
		if (Actor->IsA(DownloaderClass))
		{
			return true;
		}
	}
	return false;
}

void UConsoleLauncherGameInstance::ShowFileInFlight()
{
	// A phase's files are downloading once its list has been handled and some are left; the counts are the
	// phase's own, so the file in flight is the one after those handled.
	const FUserInterfaceAccess Access = System();
	const int32 Queued = Access.ReadInt(TEXT("Down_Load_Num"));
	const int32 Handled = Access.ReadInt(TEXT("Down_Load_current_Num"));
	if (!Access.ReadBool(TEXT("Down_start")) || Handled >= Queued)
	{
		return;
	}
	if (!Access.ReadBool(TEXT("Down_Load_program_isok")))
	{
		View.ShowInFlight(FProgressView::ProgramBar(Handled, Queued), Now());
	}
	else if (!Access.ReadBool(TEXT("Down_Load_necessary_Asset_isok")))
	{
		View.ShowInFlight(FProgressView::NecessaryBar(Handled, Queued), Now());
	}
	else
	{
		View.ShowInFlight(FProgressView::CompanyBar(Access.ReadInt(TEXT("Down_Load_current_Company")),
							  Access.ReadInt(TEXT("Down_Load_Company")), Handled, Queued),
			Now());
	}
}

double UConsoleLauncherGameInstance::Now() const
{
	return GetWorld()->GetTimeSeconds();
}

void UConsoleLauncherGameInstance::FinishUpdate()
{
	const FUserInterfaceAccess Access = System();
	const bool bFinished = Access.ReadBool(TEXT("Down_Load_Asset_isok"));
	Tally.RecordFlags(Access.ReadBool(TEXT("Down_timer_out")), Access.ReadBool(TEXT("Down_space_no_enough")));
	View.Summary(Tally, Access.ReadInt(TEXT("Down_Load_current_Company")), Access.ReadInt(TEXT("Down_Load_Company")),
		bFinished);
	const bool bInstallError = Access.ReadBool(TEXT("Down_install_error"));
	if (bInstallError)
	{
		View.Message(TEXT("The install could not be put in order (see the log); the next run takes it up again."));
	}
	UpdateStatus = !bFinished ? StatusUnfinished : Tally.SawFailure() || bInstallError ? StatusFailed : StatusOk;
	if (!Options.bLaunch)
	{
		EndRun(UpdateStatus);
		return;
	}
	if (UpdateStatus != StatusOk)
	{
		View.Message(TEXT("Brannoch is not started, since the update did not succeed."));
		EndRun(UpdateStatus);
		return;
	}
	StartCompanion();
}

bool UConsoleLauncherGameInstance::IsCompanionRunning() const
{
	bool bRunning = false;
	return System().CallForBool(TEXT("G_program_Detection"), bRunning) && bRunning;
}

void UConsoleLauncherGameInstance::StartCompanion()
{
	if (IsCompanionRunning())
	{
		View.Message(TEXT("Brannoch is already running."));
		EndRun(UpdateStatus);
		return;
	}
	View.Message(TEXT("Starting Brannoch..."));
	System().Call(TEXT("G_program_Start"));
	PollsLeft = CompanionStartPolls;
	PollAgainIn(CompanionPollSeconds, &ThisClass::PollCompanionStart);
}

void UConsoleLauncherGameInstance::PollCompanionStart()
{
	if (IsCompanionRunning())
	{
		View.Message(TEXT("Brannoch is running."));
		EndRun(UpdateStatus);
	}
	else if (--PollsLeft > 0)
	{
		PollAgainIn(CompanionPollSeconds, &ThisClass::PollCompanionStart);
	}
	else
	{
		View.Message(TEXT("Brannoch did not start: no process of it appeared."));
		EndRun(StatusFailed);
	}
}

void UConsoleLauncherGameInstance::StopCompanion()
{
	if (!IsCompanionRunning())
	{
		View.Message(TEXT("Brannoch is not running."));
		EndStop(StatusOk);
		return;
	}
	System().Call(TEXT("G_program_Stop"));
	PollsLeft = CompanionStopPolls;
	PollAgainIn(CompanionPollSeconds, &ThisClass::PollCompanionStop);
}

void UConsoleLauncherGameInstance::PollCompanionStop()
{
	if (!IsCompanionRunning())
	{
		View.Message(TEXT("Brannoch stopped."));
		EndStop(StatusOk);
	}
	else if (--PollsLeft > 0)
	{
		// One stop ends one process; another may still be there.
		System().Call(TEXT("G_program_Stop"));
		PollAgainIn(CompanionPollSeconds, &ThisClass::PollCompanionStop);
	}
	else
	{
		View.Message(TEXT("Brannoch is still running."));
		EndStop(StatusFailed);
	}
}

void UConsoleLauncherGameInstance::EndStop(int32 ExitStatus)
{
	if (Options.bStatus)
	{
		PrintCompanionStatus();
	}
	EndRun(ExitStatus);
}

void UConsoleLauncherGameInstance::PrintCompanionStatus()
{
	if (!IsCompanionRunning())
	{
		View.Message(TEXT("Brannoch: not running"));
		return;
	}
	bool bWindow = false;
	System().CallForBool(TEXT("G_program_Window_close"), bWindow);
	View.Message(bWindow ? TEXT("Brannoch: running, window shown") : TEXT("Brannoch: running, no window shown"));
}

void UConsoleLauncherGameInstance::PollAgainIn(float Seconds, FPollStep Step)
{
	GetWorld()->GetTimerManager().SetTimer(PollTimer, this, Step, Seconds);
}

void UConsoleLauncherGameInstance::EndRun(int32 ExitStatus)
{
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().ClearTimer(PollTimer);
	}
	FEngineLoop::RequestExitWithStatus(ExitStatus);
}
