// The downloader actor driven directly: what it sends, how each outcome is recorded, when the chain is
// continued, and the failures found before sending. The continuation used is the program file's, with
// the world refusing the next spawn, so each download stops the chain right after it has been counted.
#include "ChainFixture.h"

#include "Async/GameThreadTaskQueue.h"
#include "Engine/World.h"
#include "HAL/PlatformMisc.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "UObject/ParamLayout.h"
#include "web/BackStage_Down_Asset.h"

#include <optional>

using corv::tools::PathScript;

namespace
{
// The 64-bit type keeps the products below from overflowing: 1000 * 1024 * MiB is
// 1,073,741,824,000 bytes, far beyond 32 bits.
constexpr uint64 MiB = 1024 * 1024;

// The lambda copies FreeBytes because it runs later, when a downloader asks for the disk space.
// The override stays in place after this function returns, until it is replaced or, as one test
// does, taken away with nullptr.
void ReportFreeSpace(uint64 FreeBytes)
{
	FPlatformMisc::OverrideDiskSpaceQuery([FreeBytes](const FString&, uint64& OutTotal, uint64& OutFree) {
		OutTotal = 1000 * 1024 * MiB;
		OutFree = FreeBytes;
		return true;
	});
}
}

// Adds a running game instance and one served file to the chain fixture. The queues, counters and
// flags live in GI, so they outlast a single downloader: a test with several downloads has to
// reset whatever the next one must not inherit.
class FDownloaderTest : public FChainTest
{
protected:
	void SetUp() override
	{
		FChainTest::SetUp();
		StartGameInstance();
		// The four bytes "BODY" are what an unscripted request for this path gets; tests that need
		// another outcome script the same path over it.
		ServerFile("program/f.bin", "BODY");
	}

	// A program-file downloader whose continuation finds one queued entry that it cannot spawn for: the
	// entry leaves the queue and the chain stops, so an empty queue shows that the continuation ran.
	ABackStage_Down_Asset* SpawnProgramDownloader()
	{
		// Refusal is lifted for this one spawn only. It has to be lifted here because an earlier
		// call in the same test leaves it switched on, and it has to be back on before the
		// download ends, or the continuation would spawn a real successor.
		World->SetRefuseActorSpawnsForTesting(false);
		auto* Downloader = World->SpawnActor<ABackStage_Down_Asset>();
		World->SetRefuseActorSpawnsForTesting(true);
		Downloader->Down_type = Down_program;
		GI->DownLoadUrl = {FString("next-url")};
		GI->Downsavepath = {FString("next-path")};
		// With 7 files in all and 0 handled, one finished download grows the counter to 1, which
		// is why the tests expect the program event {7, 1}.
		GI->Down_Load_Num = 7;
		GI->Down_Load_current_Num = 0;
		// Events of an earlier download in the same test are dropped, so exact comparisons see
		// only those of the new one.
		ProgramEvents.clear();
		FlagsAtProgramEvents.clear();
		return Downloader;
	}

	// Both queues must have been emptied, as the URL and its save path leave together. The answer
	// means something only after SpawnProgramDownloader has put an entry in each; queues that were
	// never filled would also give true.
	bool ContinuationRan() const { return GI->DownLoadUrl.IsEmpty() && GI->Downsavepath.IsEmpty(); }

	std::string FileUrl() const { return BaseUrl("program/f.bin"); }
	std::string SavePath() const { return LocalFile("Saved/project/f.bin"); }
};

TEST_F(FDownloaderTest, RequestCarriesTheFieldsTheBucketExpects)
{
	std::vector<std::tuple<std::string, std::string, std::string, float>> Sent;
	// The hook stores copies of the fields as the request goes out, so they can be checked before
	// any reply is processed. It holds Sent by reference, so nothing may be sent through it once
	// this test's locals are gone.
	FHttpModule::Get().SetRequestSentHook([&Sent](const IHttpRequest& Request) {
		Sent.emplace_back(Request.GetURL().ToStdString(), Request.GetVerb().ToStdString(),
			Request.GetHeader(TEXT("Content-Type")).ToStdString(), Request.GetTimeout());
	});
	ABackStage_Down_Asset* Downloader = SpawnProgramDownloader();
	// Below the base URL the URL names an object key, "?" and "%20" included.
	const std::string Key = "program/f 1+?as%20given.bin";
	ServerFile(Key, "BODY");
	Downloader->DownLoadResources(FString(BaseUrl(Key)), FString(SavePath()));

	ASSERT_EQ(Sent.size(), 1u);
	// Traced through the key: the space becomes %20, "+" becomes %2B, "?" becomes %3F, and the "%"
	// of the literal "%20" becomes %25, giving %2520. The slash stays a separator. Had "?" gone
	// out bare, the rest would be read as a query; had "%20" gone out unchanged, the store would
	// look for a space.
	EXPECT_EQ(std::get<0>(Sent[0]), BaseUrl("program/f%201%2B%3Fas%2520given.bin")) << "the key goes out encoded";
	EXPECT_EQ(Log.MessagesContaining("DownLoadResources"),
		std::vector<std::string>{"ABackStage_Down_Asset::DownLoadResources Corv:----->>program_" + BaseUrl(Key)})
		<< "the log names the URL as built";
	EXPECT_EQ(std::get<1>(Sent[0]), "GET");
	EXPECT_EQ(std::get<2>(Sent[0]), "application/octet-stream");
	EXPECT_EQ(std::get<3>(Sent[0]), 600.f) << "the whole request may take 600 s";
	EXPECT_EQ(Downloader->SaveAssetPath.ToStdString(), SavePath());

	FTimerManager& Timers = World->GetTimerManager();
	EXPECT_TRUE(Timers.IsTimerActive(Downloader->chaoshiTimerHandle));
	// The world has not ticked since the call, so the full 600 + 10 seconds are still left on the
	// timer.
	EXPECT_NEAR(Timers.GetSecondsUntilNextTimer(), 610.0, 0.01) << "the guard comes 10 s after the request's own limit";
	EXPECT_FALSE(ContinuationRan()) << "nothing continues inside DownLoadResources";

	RunChain();
	const std::vector<corv::tools::RequestRecord> Received = Server.Requests();
	ASSERT_EQ(Received.size(), 1u);
	// Decoding once undoes the encoding exactly: %2520 turns back into the literal "%20", not into
	// a space.
	EXPECT_EQ(Received[0].Path, BucketPath(Key)) << "the store reads back the key as the list gave it";
	EXPECT_EQ(Received[0].Method, "GET");
	EXPECT_EQ(Received[0].Headers.at("content-type"), "application/octet-stream");
	EXPECT_EQ(FTestProject::ReadFile(SavePath()), "BODY");
}

TEST_F(FDownloaderTest, SentRequestLineNamesWhatIsFetched)
{
	// A world whose game instance is not the update's: the actor still sends and logs, and no chain step runs.
	UWorld* Plain = NewObject<UWorld>();
	Plain->BeginPlay();
	struct FCase
	{
		ELocalDown_Asset_Type Type;
		// The number shows up in the line for Down_Asset_company and Down_Asset only. The other
		// types are given 0, and their prefixes prove that it is not printed.
		int32 Company;
		std::string Prefix;
	};
	const FCase Cases[] = {
		{Down_program_Json, 0, "----->>program_json_"},
		{Down_program, 0, "----->>program_"},
		{Down_Necessary_Json, 0, "----->>Down_Necessary_Json_"},
		{Down_Necessary_Asset, 0, "----->>Down_Necessary_Asset_"},
		{Down_Asset_Json, 0, "----->>Down_Asset_Json_"},
		{Down_Asset_company, 12, "----->>Down_Asset_company_12_"},
		{Down_Asset, 12, "----->>Down_Asset_12_"},
		{Down_Asset, -4, "----->>Down_Asset_-4_"},
	};
	for (const FCase& Case : Cases)
	{
		// The comparison below is with the complete list of matching lines, so those of the
		// previous case must go first.
		Log.Clear();
		auto* Downloader = Plain->SpawnActor<ABackStage_Down_Asset>();
		EXPECT_EQ(Downloader->local_corv_GameInstance, nullptr);
		Downloader->Down_type = Case.Type;
		Downloader->Savecompany = Case.Company;
		Downloader->DownLoadResources(FString(FileUrl()), FString(SavePath()));
		EXPECT_EQ(Log.MessagesContaining("ABackStage_Down_Asset::"),
			std::vector<std::string>{"ABackStage_Down_Asset::DownLoadResources Corv:" + Case.Prefix + FileUrl()})
			<< Case.Prefix;
		// Each request is run to its end before the next case starts, which also leaves none
		// pending when the world is deleted below.
		RunWorld(Plain);
		EXPECT_EQ(Log.MessagesContaining("ABackStage_Down_Asset::OnRequestCompletes").size(), 1u) << Case.Prefix;
	}
	EXPECT_EQ(FTestProject::ReadFile(SavePath()), "BODY") << "without the update's game instance it still saves";
	EXPECT_TRUE(ProgramEvents.empty() && AssetEvents.empty());
	EXPECT_FALSE(GI->Down_timer_out);
	// This test never sets the counter, so -1 is simply what the started game instance already
	// held.
	EXPECT_EQ(GI->Down_Load_current_Num, -1) << "no game-instance state changed";
	delete Plain;
}

TEST_F(FDownloaderTest, OutcomeOfEachResponse)
{
	struct FCase
	{
		const char* Name;
		// Without a script the server answers with the file set up by the fixture.
		std::optional<PathScript> Script;
		bool bSucceeds;
		std::string Content; // of the save path afterwards; it held "old" before
		std::string URL = {}; // the file's URL when empty
	};
	// Only a complete reply with status 200 succeeds, and an empty body is still complete: it
	// replaces "old" with an empty file. 204 and 206 belong to the success class of HTTP but count
	// as failures here, since neither delivers the whole file. The 3 MiB case breaks off after 2
	// MiB, when much of the body has already come in, and still must not touch the earlier file.
	const FCase Cases[] = {
		{"200", std::nullopt, true, "BODY"},
		{"200 empty body", PathScript::Reply(200, ""), true, ""},
		{"204", PathScript::Reply(204), false, "old"},
		{"206", PathScript::Reply(206, "BO"), false, "old"},
		{"404", PathScript::Reply(404, "missing"), false, "old"},
		{"500", PathScript::Reply(500, std::string(100000, 'e')), false, "old"},
		{"dropped connection", PathScript::DropConnection(), false, "old"},
		{"truncated body", PathScript::TruncatedBody("BODYBODY", 3), false, "old"},
		{"truncated large body", PathScript::TruncatedBody(std::string(3 * MiB, 'b'), 2 * MiB), false, "old"},
		{"refused URL", std::nullopt, false, "old", "http://bucket.invalid/program/f.bin"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// A script would otherwise stay in force for a later case that has none, such as the last
		// one.
		Server.ClearScripts();
		if (Case.Script)
		{
			Server.Script(BucketPath("program/f.bin"), *Case.Script);
		}
		// Known earlier content tells the outcomes apart: "old" means the file was left alone,
		// while an empty file means an empty body was saved.
		FTestProject::WriteFile(SavePath(), "old");
		Log.Clear();
		GI->Down_timer_out = !Case.bSucceeds;
		ABackStage_Down_Asset* Downloader = SpawnProgramDownloader();
		Downloader->DownLoadResources(FString(Case.URL.empty() ? FileUrl() : Case.URL), FString(SavePath()));
		RunChain();

		EXPECT_EQ(FTestProject::ReadFile(SavePath()), Case.Content);
		EXPECT_EQ(FTestProject::Names(LocalFile("Saved/project")), std::vector<std::string>{"f.bin"}) << "no temporary file left";
		EXPECT_EQ(GI->Down_timer_out, !Case.bSucceeds);
		EXPECT_FALSE(GI->Down_space_no_enough);
		// The failure line ends with the save path, the success line names no file.
		const std::string Result = Case.bSucceeds ? "----->>>DownSuccess" : "----->>>DownError----->>>" + SavePath();
		EXPECT_EQ(Log.MessagesContaining("ABackStage_Down_Asset::OnRequestCompletes"),
			std::vector<std::string>{"ABackStage_Down_Asset::OnRequestCompletes Corv:" + Result});
		// Success or failure, the file counts as handled and the chain goes on.
		EXPECT_EQ(ProgramEvents, (std::vector<std::vector<int32>>{{7, 1}}));
		EXPECT_TRUE(ContinuationRan());
		// The actor removes itself once its outcome is reported; nothing in the test destroys it.
		EXPECT_EQ(AliveDownloaders(), 0);
	}
}

TEST_F(FDownloaderTest, BodyIsSavedIntoFoldersThatDoNotExistYet)
{
	// The folders a, b and c are missing, so saving has to create all three levels before the file
	// can be put in place.
	const std::string Deep = LocalFile("Saved/project/a/b/c/f.bin");
	SpawnProgramDownloader()->DownLoadResources(FString(FileUrl()), FString(Deep));
	RunChain();
	EXPECT_EQ(FTestProject::ReadFile(Deep), "BODY");
	EXPECT_FALSE(GI->Down_timer_out);
}

TEST_F(FDownloaderTest, BodyThatCannotBeSavedIsAFailedDownload)
{
	// A plain file where the save path needs a folder: no one, root included, can write there.
	FTestProject::WriteFile(LocalFile("Saved/project/blocker"), "a file, not a folder");
	// The request itself gets its 200 and the whole body; the failure arises only when the result
	// is to be stored.
	const std::string Blocked = LocalFile("Saved/project/blocker/f.bin");
	SpawnProgramDownloader()->DownLoadResources(FString(FileUrl()), FString(Blocked));
	RunChain();

	EXPECT_FALSE(FTestProject::Exists(Blocked));
	EXPECT_TRUE(GI->Down_timer_out);
	EXPECT_EQ(Log.MessagesContaining("ABackStage_Down_Asset::OnRequestCompletes"),
		std::vector<std::string>{"ABackStage_Down_Asset::OnRequestCompletes Corv:----->>>DownError----->>>" + Blocked});
	// The flags are noted at the moment of the event, so this also fixes the order: the failure
	// must be recorded before the chain is told that the file is finished.
	EXPECT_EQ(FlagsAtProgramEvents, (std::vector<FFlags>{{true, false}})) << "reported as failed to the next step";
	EXPECT_TRUE(ContinuationRan());
}

TEST_F(FDownloaderTest, EmptySavePathFailsOnTheNextTickWithoutARequest)
{
	bool bSent = false;
	FHttpModule::Get().SetRequestSentHook([&bSent](const IHttpRequest&) { bSent = true; });
	ABackStage_Down_Asset* Downloader = SpawnProgramDownloader();
	Downloader->DownLoadResources(FString(FileUrl()), FString());

	// Only the log line is written at once. The flag, the count and the continuation wait for the
	// next tick, so a caller never finds its chain advanced in the middle of its own call. Unlike
	// the line for a failed reply, this one carries no path.
	EXPECT_EQ(Log.MessagesContaining("ABackStage_Down_Asset::"),
		std::vector<std::string>{"ABackStage_Down_Asset::DownLoadResources Corv:----->>>DownError"});
	EXPECT_FALSE(Downloader->chaoshiTimerHandle.IsValid()) << "no guard timer";
	EXPECT_FALSE(ContinuationRan()) << "the failure is reported after DownLoadResources has returned";
	EXPECT_FALSE(GI->Down_timer_out);

	RunChain();
	EXPECT_FALSE(bSent);
	EXPECT_EQ(Server.RequestCount(BucketPath("program/f.bin")), 0u);
	EXPECT_TRUE(GI->Down_timer_out);
	EXPECT_FALSE(GI->Down_space_no_enough);
	// A file that was never requested is still counted, so the total of 7 can be reached even when
	// some files fail this way.
	EXPECT_EQ(ProgramEvents, (std::vector<std::vector<int32>>{{7, 1}}));
	EXPECT_TRUE(ContinuationRan());
	EXPECT_EQ(AliveDownloaders(), 0);
}

TEST_F(FDownloaderTest, RefusedFreeSpaceCheckFailsOnTheNextTickWithoutALine)
{
	struct FCase
	{
		uint64 FreeBytes;
		bool bProceeds;
	};
	// The check asks for 200 MiB.
	for (const FCase Case : {FCase{200 * MiB - 1, false}, FCase{200 * MiB, true}})
	{
		SCOPED_TRACE(Case.FreeBytes);
		ReportFreeSpace(Case.FreeBytes);
		Log.Clear();
		Server.ClearRequests();
		// Starting from true separates the two outcomes: the refused download leaves the flag set,
		// while the successful one has to clear it.
		GI->Down_timer_out = true;
		// The first case raises this flag and a success does not lower it, so without the reset
		// the second case would inherit it and fail.
		GI->Down_space_no_enough = false;
		ABackStage_Down_Asset* Downloader = SpawnProgramDownloader();
		Downloader->DownLoadResources(FString(FileUrl()), FString(SavePath()));
		EXPECT_EQ(Downloader->Space_Enough, Case.bProceeds);
		if (!Case.bProceeds)
		{
			EXPECT_TRUE(Log.MessagesContaining("ABackStage_Down_Asset::").empty());
			EXPECT_FALSE(ContinuationRan());
		}
		RunChain();
		EXPECT_EQ(Server.RequestCount(BucketPath("program/f.bin")), Case.bProceeds ? 1u : 0u);
		EXPECT_EQ(GI->Down_space_no_enough, !Case.bProceeds);
		EXPECT_EQ(GI->Down_timer_out, !Case.bProceeds) << "a refused check leaves the time-out flag as it was";
		EXPECT_TRUE(ContinuationRan());
	}
}

TEST_F(FDownloaderTest, SuccessClearsTheTimeOutFlagButNotTheSpaceFlag)
{
	Server.Script(BucketPath("program/f.bin"), PathScript::Reply(404));
	SpawnProgramDownloader()->DownLoadResources(FString(FileUrl()), FString(SavePath()));
	RunChain();
	// 1 MiB is below the 200 MiB asked for, so the second download is refused. It adds the space
	// flag and leaves the time-out flag of the 404 standing, so both are set before the success is
	// tried.
	ReportFreeSpace(MiB);
	SpawnProgramDownloader()->DownLoadResources(FString(FileUrl()), FString(SavePath()));
	RunChain();
	EXPECT_TRUE(GI->Down_timer_out && GI->Down_space_no_enough);

	// Without this the third download would be refused as well and would never reach the server.
	FPlatformMisc::OverrideDiskSpaceQuery(nullptr);
	Server.ClearScripts();
	SpawnProgramDownloader()->DownLoadResources(FString(FileUrl()), FString(SavePath()));
	RunChain();
	EXPECT_FALSE(GI->Down_timer_out);
	EXPECT_TRUE(GI->Down_space_no_enough) << "nothing clears the space flag";
}

TEST_F(FDownloaderTest, GuardTimerChangesNothingWhileTheRequestRuns)
{
	Server.Script(BucketPath("program/f.bin"), PathScript::DelayedFile(std::chrono::milliseconds(300)));
	ABackStage_Down_Asset* Downloader = SpawnProgramDownloader();
	Downloader->DownLoadResources(FString(FileUrl()), FString(SavePath()));
	// Timers run on world time and the server's delay on real time. One tick of 611 s passes the
	// 610 s guard at once, while the reply is still held back for 300 ms.
	World->Tick(611.f);

	EXPECT_FALSE(World->GetTimerManager().IsTimerActive(Downloader->chaoshiTimerHandle)) << "the guard has fired";
	EXPECT_EQ(AliveDownloaders(), 1) << "the actor waits for its completion";
	EXPECT_FALSE(GI->Down_timer_out);
	EXPECT_FALSE(ContinuationRan());

	RunChain();
	EXPECT_EQ(FTestProject::ReadFile(SavePath()), "BODY");
	// One event in total: the guard that fired earlier added none of its own.
	EXPECT_EQ(ProgramEvents, (std::vector<std::vector<int32>>{{7, 1}}));
}

TEST_F(FDownloaderTest, GuardTimerWithTheConnectionMarkedOverFailsTheDownload)
{
	Server.Script(BucketPath("program/f.bin"), PathScript::DelayedFile(std::chrono::milliseconds(300)));
	FTestProject::WriteFile(SavePath(), "old");
	ABackStage_Down_Asset* Downloader = SpawnProgramDownloader();
	Downloader->DownLoadResources(FString(FileUrl()), FString(SavePath()));
	// The guard acts on this flag when it fires. Set by hand after the request has started, it
	// makes the same 611 s tick end the download, where the test above sees the actor wait on.
	Downloader->lianjie_isover = true;
	World->Tick(611.f);

	EXPECT_EQ(AliveDownloaders(), 0);
	EXPECT_TRUE(GI->Down_timer_out);
	EXPECT_TRUE(ContinuationRan());

	// The completion that still comes finds no actor.
	ASSERT_TRUE(FGameThreadTaskQueue::Get().WaitForWork(5.0));
	FGameThreadTaskQueue::Get().ProcessPending();
	// The transfer thread lets go of the request a moment after handing its completion over; once the thread
	// has stopped, nothing holds the request's body any more.
	FHttpModule::Get().ShutdownModule();
	EXPECT_EQ(FTestProject::ReadFile(SavePath()), "old") << "the body of a timed-out download is not kept";
	EXPECT_EQ(FTestProject::Names(LocalFile("Saved/project")), std::vector<std::string>{"f.bin"}) << "no temporary file left";
	// Still the single event from the guard: the late completion must not count the file twice or
	// continue the chain again.
	EXPECT_EQ(ProgramEvents.size(), 1u);
}

TEST_F(FDownloaderTest, CompletionAfterTheActorIsGoneReachesNothing)
{
	Server.Script(BucketPath("program/f.bin"), PathScript::DelayedFile(std::chrono::milliseconds(100)));
	ABackStage_Down_Asset* Downloader = SpawnProgramDownloader();
	Downloader->DownLoadResources(FString(FileUrl()), FString(SavePath()));
	Downloader->Destroy();
	// A tick of zero length lets the world deal with the destroyed actor without bringing the
	// guard timer any closer.
	World->Tick(0.f);

	ASSERT_TRUE(FGameThreadTaskQueue::Get().WaitForWork(5.0));
	FGameThreadTaskQueue::Get().ProcessPending();
	// The request did reach the server, so the checks below show a completion being ignored, not a
	// download that never began.
	EXPECT_EQ(Server.RequestCount(BucketPath("program/f.bin")), 1u);
	EXPECT_FALSE(FTestProject::Exists(SavePath()));
	EXPECT_FALSE(GI->Down_timer_out);
	EXPECT_TRUE(ProgramEvents.empty());
	EXPECT_FALSE(ContinuationRan());
}

TEST_F(FDownloaderTest, FileDownloadsCountThenRaiseTheirPhasesEvent)
{
	// The counter grows before the event, so the event carries the new count. The world refuses every
	// later spawn, so each continuation stops at its first spawn.
	struct FCase
	{
		ELocalDown_Asset_Type Type;
		bool bProgramEvent;
	};
	for (const FCase Case : {FCase{Down_program, true}, FCase{Down_Necessary_Asset, true}, FCase{Down_Asset, false}})
	{
		SCOPED_TRACE(static_cast<int>(Case.Type));
		World->SetRefuseActorSpawnsForTesting(false);
		auto* Downloader = World->SpawnActor<ABackStage_Down_Asset>();
		World->SetRefuseActorSpawnsForTesting(true);
		Downloader->Down_type = Case.Type;
		// The counter goes from 2 to 3, so the program event is {4, 3}. The asset event adds the
		// current company and the number of companies: {4, 3, 1, 3}. An event raised before the
		// counting would carry 2 instead.
		GI->Down_Load_Num = 4;
		GI->Down_Load_current_Num = 2;
		GI->Down_Load_Company = 3;
		GI->Down_Load_current_Company = 1;
		ProgramEvents.clear();
		AssetEvents.clear();
		Downloader->DownLoadResources(FString(FileUrl()), FString(SavePath()));
		RunChain();

		if (Case.bProgramEvent)
		{
			EXPECT_EQ(ProgramEvents, (std::vector<std::vector<int32>>{{4, 3}}));
			EXPECT_TRUE(AssetEvents.empty());
		}
		else
		{
			EXPECT_TRUE(ProgramEvents.empty());
			// This has to stop the test, as front() on an empty vector is undefined. Only the
			// first event is compared, so whatever the asset continuation raises afterwards does
			// not matter.
			ASSERT_FALSE(AssetEvents.empty());
			EXPECT_EQ(AssetEvents.front(), (std::vector<int32>{4, 3, 1, 3}));
		}
	}
}

TEST_F(FDownloaderTest, UnsetDownloaderIsACompanyAssetDownloadOfCompanyZero)
{
	auto* Downloader = World->SpawnActor<ABackStage_Down_Asset>();
	EXPECT_EQ(Downloader->local_corv_GameInstance, GI);
	EXPECT_FALSE(Downloader->lianjie_isover);
	EXPECT_TRUE(Downloader->Space_Enough);
	EXPECT_TRUE(Downloader->PrimaryActorTick.bCanEverTick);
	Downloader->DownLoadResources(FString(FileUrl()), FString(SavePath()));
	EXPECT_EQ(Log.MessagesContaining("DownLoadResources"),
		std::vector<std::string>{"ABackStage_Down_Asset::DownLoadResources Corv:----->>Down_Asset_0_" + FileUrl()});
	// The request is still in flight. With the actor destroyed, its completion reaches nothing and
	// starts no asset chain while the test winds down.
	Downloader->Destroy();
}

TEST_F(FDownloaderTest, FunctionsAreRegisteredAndCallableByName)
{
	struct FCase
	{
		UClass* Class;
		const char* Name;
		bool bCallable;
		std::vector<std::string> Parameters;
	};
	const FCase Cases[] = {
		{ABackStage_Down_Asset::StaticClass(), "DownLoadResources", true, {"URL", "SaveDownAssetPath"}},
		{ABackStage_Down_Asset::StaticClass(), "down_error", false, {}},
		{ABackStage_Down_Asset::StaticClass(), "time_out", false, {}},
		{Ucorv_GameInstance::StaticClass(), "G_Down_Load_program", true, {}},
		{Ucorv_GameInstance::StaticClass(), "G_Down_Load_program_1", false, {}},
		{Ucorv_GameInstance::StaticClass(), "G_Down_Load_program_Http", true, {}},
		{Ucorv_GameInstance::StaticClass(), "G_Down_Load_program_refresh", false, {"input_path"}},
		{Ucorv_GameInstance::StaticClass(), "G_Copy_User_info", false, {}},
		{Ucorv_GameInstance::StaticClass(), "G_Move_User_info", false, {}},
	};
	for (const FCase& Case : Cases)
	{
		UFunction* Function = Case.Class->FindFunctionByName(Case.Name);
		ASSERT_NE(Function, nullptr) << Case.Name;
		EXPECT_EQ(Function->HasAnyFunctionFlags(FUNC_BlueprintCallable), Case.bCallable) << Case.Name;
		// The flags are combined into one mask, so a false result means that none of the three is
		// set.
		EXPECT_FALSE(Function->HasAnyFunctionFlags(FUNC_Static | FUNC_BlueprintPure | FUNC_Event)) << Case.Name;
		std::vector<std::string> Parameters;
		for (const FProperty* Parameter : Function->GetOwnProperties())
		{
			Parameters.push_back(Parameter->GetName().ToStdString());
		}
		EXPECT_EQ(Parameters, Case.Parameters) << Case.Name;
	}
	// The completion handler is plain C++ and unknown to the reflection, so it cannot be called by
	// name.
	EXPECT_EQ(ABackStage_Down_Asset::StaticClass()->FindFunctionByName("OnRequestCompletes"), nullptr);

	// The user interface starts a download by name.
	ABackStage_Down_Asset* Downloader = SpawnProgramDownloader();
	// ProcessEvent reads the arguments from raw memory, so the block must hold the same types in
	// the same order as the function's parameters: the URL first, then the save path.
	TParamBlock<FString, FString> Parms{FString(FileUrl()), FString(SavePath())};
	Downloader->ProcessEvent(Downloader->FindFunctionChecked(TEXT("DownLoadResources")), Parms.GetData());
	RunChain();
	EXPECT_EQ(FTestProject::ReadFile(SavePath()), "BODY");
	EXPECT_TRUE(ContinuationRan());
}

TEST_F(FDownloaderTest, TransferCutOffWithItsActorLeavesNoTemporary)
{
	Server.Script(BucketPath("program/f.bin"), PathScript::DelayedFile(std::chrono::milliseconds(100)));
	FTestProject::WriteFile(SavePath(), "old");
	ABackStage_Down_Asset* Downloader = SpawnProgramDownloader();
	Downloader->DownLoadResources(FString(FileUrl()), FString(SavePath()));
	Downloader->Destroy();
	World->Tick(0.f);
	// Ends the transfer, or delivers its completion if it has ended already: either way nothing is left of it.
	FHttpModule::Get().ShutdownModule();
	FGameThreadTaskQueue::Get().ProcessPending();

	EXPECT_EQ(FTestProject::ReadFile(SavePath()), "old");
	EXPECT_EQ(FTestProject::Names(LocalFile("Saved/project")), std::vector<std::string>{"f.bin"});
}

TEST_F(FDownloaderTest, EarlierFileStaysUntilTheBodyHasArrivedWhole)
{
	// Larger than any buffer of the transfer, so it arrives in many pieces.
	std::string Body(5 * MiB + 3, '\0');
	for (size_t Index = 0; Index < Body.size(); ++Index)
	{
		// The multiplication scatters the values, so a lost, repeated or swapped piece would show.
		// Index 0 gives 0 and index 1 gives 324027, cut to the byte 187, so the body also has zero
		// bytes and would be cut short if handled as a C string.
		Body[Index] = static_cast<char>((Index * 2654435761u) >> 13);
	}
	ServerFile("program/f.bin", Body);
	Server.Script(BucketPath("program/f.bin"), PathScript::DelayedFile(std::chrono::milliseconds(200)));
	FTestProject::WriteFile(SavePath(), "old");
	SpawnProgramDownloader()->DownLoadResources(FString(FileUrl()), FString(SavePath()));
	EXPECT_EQ(FTestProject::ReadFile(SavePath()), "old") << "while the request is in flight";

	RunChain();
	EXPECT_FALSE(GI->Down_timer_out);
	// Compared inside EXPECT_TRUE so that a mismatch does not print two bodies of 5 MiB each.
	EXPECT_TRUE(FTestProject::ReadFile(SavePath()) == Body) << "the body arrived whole";
	EXPECT_EQ(FTestProject::Names(LocalFile("Saved/project")), std::vector<std::string>{"f.bin"});
	EXPECT_EQ(Log.MessagesContaining("OnRequestCompletes"),
		std::vector<std::string>{"ABackStage_Down_Asset::OnRequestCompletes Corv:----->>>DownSuccess"});
}
