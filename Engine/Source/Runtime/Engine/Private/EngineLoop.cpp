/*
 * Drives the program from start-up through frames to shutdown. Run prepares the command line,
 * settings and modules, creates the world and game instance, then alternates Tick with an idle
 * wait until the exit flag is set. Each frame advances the world before draining the game thread's
 * task queue, and the wait is cut to the nearest timer or frame deadline. The exit flag and status
 * are process-wide atomics shared by all loops, and PreInit resets them.
 */
#include "EngineLoop.h"

#include "Async/GameThreadTaskQueue.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "HAL/PlatformProcess.h"
#include "Logging/LogMacros.h"
#include "Misc/CommandLine.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "SystemEngineClock.h"
#include "UObject/UObjectGlobals.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>

namespace
{
DEFINE_LOG_CATEGORY(LogInit, Log)

std::atomic<bool> GExitRequested{false};
std::atomic<int32> GRequestedExitStatus{0};

const TCHAR* const GameMapsSettingsSection = TEXT("/Script/EngineSettings.GameMapsSettings");
// The settings files below the project folder that the engine starts from.
const TCHAR* const ProjectSettingsFiles[] = {TEXT("Config/DefaultEngine.ini"), TEXT("Config/DefaultGame.ini")};

bool IsKind(const FString& Path, mode_t Kind)
{
	struct stat Info;
	// stat follows symbolic links, so a link to a folder or file of the right kind is accepted.
	return ::stat(*Path, &Info) == 0 && (Info.st_mode & S_IFMT) == Kind;
}

// The configured game instance class; the engine's own when the setting is missing or names no game
// instance class.
UClass* FindGameInstanceClass()
{
	FString ClassPath;
	if (!GConfig->GetString(GameMapsSettingsSection, TEXT("GameInstanceClass"), ClassPath, GEngineIni))
	{
		return UGameInstance::StaticClass();
	}
	UClass* Class = FindClassByPath(ClassPath);
	if (!Class || !Class->IsChildOf(UGameInstance::StaticClass()) || Class->IsAbstract())
	{
		UE_LOG(LogInit, Warning, "GameInstanceClass %s is not a game instance class; using GameInstance", *ClassPath);
		return UGameInstance::StaticClass();
	}
	return Class;
}
}

bool FEngineLoop::FindProject(FString& OutProblem)
{
	const FString Folder = FPaths::ConvertRelativePathToFull(FPaths::ProjectDir());
	const FString Expected = FString(ProjectSettingsFiles[0]) + TEXT(" and ") + ProjectSettingsFiles[1];
	if (!IsKind(Folder, S_IFDIR))
	{
		OutProblem = FString::Printf(TEXT("no project folder at %s (%s from the program's folder %s); expected a "
										  "folder there that holds %s"),
			*Folder, *FPaths::ProjectDir(), FPlatformProcess::BaseDir(), *Expected);
		return false;
	}
	for (const TCHAR* File : ProjectSettingsFiles)
	{
		// The names are joined without a separator, so Folder has to end in a slash.
		if (!IsKind(Folder + File, S_IFREG))
		{
			OutProblem = FString::Printf(TEXT("the project folder %s has no %s; expected %s there"), *Folder, File, *Expected);
			return false;
		}
	}
	return true;
}

bool IsEngineExitRequested()
{
	return GExitRequested.load();
}

FEngineLoop::FEngineLoop() : OwnedClock(std::make_unique<FSystemEngineClock>()), Clock(OwnedClock.get())
{
}

FEngineLoop::FEngineLoop(IEngineClock& InClock) : Clock(&InClock)
{
}

FEngineLoop::~FEngineLoop()
{
	Exit();
}

void FEngineLoop::RequestExitWithStatus(int32 ExitStatus)
{
	// The status is stored before the flag, so a loop that sees the request also reads the status
	// belonging to it.
	GRequestedExitStatus.store(ExitStatus);
	RequestExit();
}

void FEngineLoop::RequestExit()
{
	GExitRequested.store(true);
	// An empty task ends the idle wait, so the loop sees the request now rather than at its next timer.
	FGameThreadTaskQueue::Get().Enqueue([] {});
}

int32 FEngineLoop::PreInit(int32 ArgC, char** ArgV)
{
	// A request made before this point is forgotten, which lets a second run in the same process
	// start.
	GExitRequested.store(false);
	GRequestedExitStatus.store(0);
	// The command line has to be in place first, because setting up the configuration reads
	// overrides from it.
	FCommandLine::BuildFromArgV(ArgC, ArgV);
	FConfigCacheIni::InitializeConfigSystem();
	FModuleManager::Get().LoadAllStaticallyLinkedModules();
	ProcessNewlyLoadedUObjects();
	return 0;
}

int32 FEngineLoop::Init()
{
	World = NewObject<UWorld>();
	World->BeginPlay();
	GameInstance = NewObject<UGameInstance>(nullptr, FindGameInstanceClass());
	World->SetGameInstance(GameInstance);
	UE_LOG(LogInit, Log, "Game instance %s created", *GameInstance->GetClass()->GetPathName());
	// Taken before the game instance's Init, so the time Init spends counts towards the first
	// frame's delta.
	LastFrameSeconds = Clock->NowSeconds();
	GameInstance->Init();
	return 0;
}

void FEngineLoop::Tick()
{
	const double Now = Clock->NowSeconds();
	const float DeltaSeconds = static_cast<float>(Now - LastFrameSeconds);
	LastFrameSeconds = Now;
	// The world's time moves first, so a timer that posted work sets counts from now rather than from the
	// previous frame, however long the loop slept in between.
	if (World)
	{
		World->Tick(DeltaSeconds);
	}
	FGameThreadTaskQueue::Get().ProcessPending();
}

void FEngineLoop::WaitForNextFrame()
{
	// Timer delays are measured from the last frame, so the time already spent since then is
	// subtracted: a timer 0.5 s away after 0.1 s of work allows at most 0.4 s of waiting. A result
	// of zero or less skips the wait.
	const double SinceFrame = Clock->NowSeconds() - LastFrameSeconds;
	double WaitSeconds = MaxIdleWaitSeconds;
	if (World)
	{
		const double UntilTimer = World->GetTimerManager().GetSecondsUntilNextTimer();
		if (UntilTimer >= 0.0)
		{
			WaitSeconds = std::min(WaitSeconds, UntilTimer - SinceFrame);
		}
		if (World->HasTickingActors())
		{
			WaitSeconds = std::min(WaitSeconds, MinFrameSeconds - SinceFrame);
		}
	}
	if (WaitSeconds > 0.0)
	{
		Clock->WaitForWork(WaitSeconds);
	}
}

void FEngineLoop::Exit()
{
	// Run and the destructor both come through here; the nulled pointers make the second pass skip
	// the shutdown call and the deletions.
	if (GameInstance)
	{
		GameInstance->Shutdown();
	}
	// The world goes before the game instance because its destructor still writes to the
	// instance's world pointer.
	delete World;
	World = nullptr;
	delete GameInstance;
	GameInstance = nullptr;
	FModuleManager::Get().UnloadModulesAtShutdown();
}

int32 FEngineLoop::Run(int32 ArgC, char** ArgV)
{
	int32 ExitCode = PreInit(ArgC, ArgV);
	if (ExitCode == 0)
	{
		ExitCode = Init();
	}
	while (ExitCode == 0 && !IsEngineExitRequested())
	{
		Tick();
		// The Tick just done may already have drained the empty task that RequestExit queued, so
		// the flag is checked again before sleeping.
		if (!IsEngineExitRequested())
		{
			WaitForNextFrame();
		}
	}
	Exit();
	// A start-up failure takes precedence over a requested status.
	return ExitCode != 0 ? ExitCode : GRequestedExitStatus.load();
}
