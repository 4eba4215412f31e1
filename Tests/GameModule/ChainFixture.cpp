/*
 * Drives the update chain on the calling thread, where world ticks alternate with posted
 * game-thread work until no downloader and no timer is left. SetUp registers the classes, loads
 * the config and starts the bucket server; StartGameInstance then writes the server's address into
 * the config before it runs Init. The game instance's events land in the fixture through Recorder,
 * where tests read them. TearDown deletes the world and the game instance and clears the
 * process-wide overrides.
 */
#include "ChainFixture.h"

#include "Async/GameThreadTaskQueue.h"
#include "Engine/World.h"
#include "HAL/PlatformMisc.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Misc/ConfigCacheIni.h"
#include "UObject/Registration.h"
#include "UObject/UObjectGlobals.h"
#include "web/BackStage_Down_Asset.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>

IMPLEMENT_CLASS(UTestGameInstance, "/Script/GameModuleTests", "TestGameInstance")
void UTestGameInstance::StaticRegisterNatives(FClassBuilder& Builder)
{
	Builder.Function<&ThisClass::OnInit>(TEXT("BP_Init"), FUNC_Event | FUNC_BlueprintEvent)
		.Function<&ThisClass::OnProgram>(TEXT("BP_Refresh_Down_Loading_program"), FUNC_Event | FUNC_BlueprintEvent,
			{TEXT("AllNum"), TEXT("currentNum")})
		.Function<&ThisClass::OnAssets>(TEXT("BP_Refresh_Down_Loading_assets"), FUNC_Event | FUNC_BlueprintEvent,
			{TEXT("AllNum"), TEXT("currentNum"), TEXT("current_company"), TEXT("All_company")});
}

void UTestGameInstance::OnInit()
{
	// An instance made outside StartGameInstance has no Recorder and records nothing.
	if (Recorder)
	{
		++Recorder->InitEvents;
	}
}

void UTestGameInstance::OnProgram(const int32& AllNum, const int32& currentNum)
{
	if (Recorder)
	{
		Recorder->ProgramEvents.push_back({AllNum, currentNum});
		Recorder->FlagsAtProgramEvents.push_back({Down_timer_out, Down_space_no_enough});
	}
}

void UTestGameInstance::OnAssets(const int32& AllNum, const int32& currentNum, const int32& current_company,
	const int32& All_company)
{
	if (Recorder)
	{
		Recorder->AssetEvents.push_back({AllNum, currentNum, current_company, All_company});
	}
}

namespace
{
const char* const BasePath = "Wexmoor/Windows/";
}

FChainTest::FChainTest() : Server(BucketDir())
{
}

FChainTest::~FChainTest() = default;

void FChainTest::SetUp()
{
	ProcessNewlyLoadedUObjects();
	FConfigCacheIni::InitializeConfigSystem();
	std::filesystem::create_directories(BucketDir() + BasePath);
	ASSERT_TRUE(Server.Start());
	// Whatever an earlier test left posted to the game thread belongs to objects that are gone.
	FGameThreadTaskQueue::Get().ProcessPending();
}

void FChainTest::TearDown()
{
	delete World;
	World = nullptr;
	delete GI;
	GI = nullptr;
	// The hook and the disk space override are global and would otherwise reach into the next
	// test; the hook set by RefuseSpawnsAfterRequests also holds a pointer to the world deleted
	// above.
	FHttpModule::Get().SetRequestSentHook(nullptr);
	FPlatformMisc::OverrideDiskSpaceQuery(nullptr);
	Server.Stop();
}

void FChainTest::ServerFile(const std::string& PathBelowBase, const std::string& Bytes)
{
	FTestProject::WriteFile(BucketDir() + BasePath + PathBelowBase, Bytes);
}

std::string FChainTest::BaseUrl(const std::string& PathBelowBase) const
{
	return Server.Url(BasePath + PathBelowBase);
}

std::string FChainTest::BucketPath(const std::string& PathBelowBase)
{
	return BasePath + PathBelowBase;
}

void FChainTest::StartGameInstance()
{
	GConfig->SetString(TEXT("/Script/corvessa.corv_GameInstance"), TEXT("BucketEndpoint"),
		*FString(Server.Url("")), GGameIni);
	World = NewObject<UWorld>();
	World->BeginPlay();
	GI = NewObject<UTestGameInstance>(nullptr, UTestGameInstance::StaticClass());
	// Set before Init, so that events raised during it are already recorded.
	GI->Recorder = this;
	World->SetGameInstance(GI);
	GI->Init();
}

void FChainTest::RefuseSpawnsAfterRequests(int Count)
{
	// Needs the world from StartGameInstance. Count 0 has to be handled here, because the hook
	// counts from 1 and never matches it; any other count lifts an earlier refusal.
	World->SetRefuseActorSpawnsForTesting(Count == 0);
	UWorld* TheWorld = World;
	// Shared, because the hook outlives this call. With Count 2 the first request leaves spawning
	// allowed and the second ends it.
	auto Sent = std::make_shared<int>(0);
	FHttpModule::Get().SetRequestSentHook([TheWorld, Sent, Count](const IHttpRequest&) {
		if (++*Sent == Count)
		{
			TheWorld->SetRefuseActorSpawnsForTesting(true);
		}
	});
}

int32 FChainTest::AliveDownloaders(const UWorld* Target)
{
	int32 Alive = 0;
	for (AActor* Actor : Target->GetActors())
	{
		if (Actor->IsA(ABackStage_Down_Asset::StaticClass()))
		{
			++Alive;
		}
	}
	return Alive;
}

void FChainTest::RunChain(double MaxSeconds)
{
	RunWorld(World, MaxSeconds);
}

void FChainTest::RunWorld(UWorld* Target, double MaxSeconds)
{
	using FClock = std::chrono::steady_clock;
	const FClock::time_point Start = FClock::now();
	FClock::time_point LastTick = Start;
	FGameThreadTaskQueue& GameThread = FGameThreadTaskQueue::Get();
	FTimerManager& Timers = Target->GetTimerManager();
	for (;;)
	{
		const FClock::time_point Now = FClock::now();
		// The delta is the real time since the previous tick, so the world's timers follow the
		// wall clock.
		Target->Tick(std::chrono::duration<float>(Now - LastTick).count());
		LastTick = Now;
		GameThread.ProcessPending();
		// A negative time means that no timer is set. Both conditions are needed, since a chain
		// between two downloaders may be held only by a timer.
		if (AliveDownloaders(Target) == 0 && Timers.GetSecondsUntilNextTimer() < 0.0)
		{
			// One more frame deletes the actors destroyed by the last completion.
			Target->Tick(0.f);
			return;
		}
		// Checked after the idle test, so a chain that finishes in its last frame still passes.
		if (std::chrono::duration<double>(FClock::now() - Start).count() > MaxSeconds)
		{
			ADD_FAILURE() << "the chain was still running after " << MaxSeconds << " s (" << AliveDownloaders(Target)
						  << " downloaders alive)";
			return;
		}
		// With a timer already due the next tick follows at once; otherwise waiting for posted
		// work keeps the loop from spinning.
		if (Timers.GetSecondsUntilNextTimer() != 0.0)
		{
			GameThread.WaitForWork(0.05);
		}
	}
}

std::string FChainTest::PackageList(const std::string& Version, const std::vector<std::pair<std::string, std::string>>& Entries)
{
	// An explicit array makes an empty Entries come out as [] instead of null.
	nlohmann::json List = nlohmann::json::array();
	for (const auto& [Url, SavePath] : Entries)
	{
		List.push_back({{"Down_Url", Url}, {"Down_save_path", SavePath}});
	}
	return nlohmann::json{{"version_number", Version}, {"List", List}}.dump();
}
