// The necessary-asset phase against the bucket server: what a first and a second run fetch, the stored
// list standing in for a failed list download, the entries that never reach the queue, and the stops when
// the world gives no downloader.
#include "AssetChainTest.h"

using corv::tools::PathScript;

// Serves a list of five entries of which two can be fetched; the other three lack a name, a folder
// or both.
class FNecessaryAssetsTest : public FAssetChainTest
{
protected:
	void SetUp() override
	{
		FAssetChainTest::SetUp();
		// An entry is written as {name, folder}, optionally followed by company and version. The
		// server also holds asset/tex/c.png, so a wrong request for it would succeed and show up
		// in the request list.
		ServerFile("json/DownLoadInfos.json", AssetList({{"a.png", "tex"}, {"b.txt", "cfg/sub"}, {"", "tex"},
													  {"c.png", ""}, {"", ""}}));
		ServerFile("asset/tex/a.png", "A");
		ServerFile("asset/cfg/sub/b.txt", "B");
		ServerFile("asset/tex/c.png", "never asked");
		StartGameInstance();
		// Drops what the start of the game instance logged, so that the exact log comparisons
		// cover the phase alone.
		Log.Clear();
	}

	// Starts the phase and then drives the chain until it comes to rest. The company phase follows
	// by itself, which is why its list turns up in the expected requests.
	void RunPhase()
	{
		GI->G_Down_Load_necessary_Asset();
		RunChain();
	}

	std::string StoredList() const { return LocalFile("Saved/Config/Down/DownLoadInfos.json"); }
};

TEST_F(FNecessaryAssetsTest, FirstRunFetchesEveryNamedFileAndTheSecondNothing)
{
	// A file already on disk does not save the request while no stored list tells which version it
	// is.
	FTestProject::WriteFile(Companion("tex/a.png"), "old");
	RunPhase();

	EXPECT_EQ(Requested(), (FPathList{"json/DownLoadInfos.json", "asset/tex/a.png", "asset/cfg/sub/b.txt",
							   "json/DownCompanyInfos.json"}))
		<< "no stored list: files on disk are fetched too; entries without a name or folder never are";
	EXPECT_EQ(FTestProject::ReadFile(Companion("tex/a.png")), "A");
	EXPECT_EQ(FTestProject::ReadFile(Companion("cfg/sub/b.txt")), "B");
	// The stored copy is the bucket's list unchanged; the next run compares against it.
	EXPECT_EQ(FTestProject::ReadFile(StoredList()), FTestProject::ReadFile(BucketDir() + BucketPath("json/DownLoadInfos.json")));
	// A row is {files to fetch, files handled}: two usable entries give {2, 1} and then {2, 2}.
	EXPECT_EQ(ProgramEvents, (FRows{{2, 1}, {2, 2}}));
	EXPECT_EQ(GI->Down_Load_Num, 0) << "the company phase that follows resets the counters";
	EXPECT_TRUE(GI->Down_Load_necessary_Asset_isok);
	EXPECT_TRUE(GI->DownLoadUrl.IsEmpty() && GI->Downsavepath.IsEmpty());
	EXPECT_EQ(AssetEvents, (FRows{{0, 0, 0, 0}})) << "the company phase follows and finds no company";

	const std::string Sent = "ABackStage_Down_Asset::DownLoadResources Corv:";
	EXPECT_EQ(Log.MessagesContaining(Sent),
		(FPathList{Sent + "----->>Down_Necessary_Json_" + BaseUrl("json/DownLoadInfos.json"),
			Sent + "----->>Down_Necessary_Asset_" + BaseUrl("asset/tex/a.png"),
			Sent + "----->>Down_Necessary_Asset_" + BaseUrl("asset/cfg/sub/b.txt"),
			Sent + "----->>Down_Asset_Json_" + BaseUrl("json/DownCompanyInfos.json")}));
	EXPECT_EQ(Log.MessagesContaining("JsonReaders::"),
		(FPathList{"JsonReaders:: FinshLineJson IsNot Find!!!", "JsonReaders:: DownLoadInfosJson Is Find",
			"JsonReaders:: MeshInfoJson IsNot Find!!!"}));

	// Clears the records of the first run but leaves the stored list and the fetched files on
	// disk, which the second run needs to find nothing to do.
	ForgetRun();
	RunPhase();
	EXPECT_EQ(Requested(), (FPathList{"json/DownLoadInfos.json", "json/DownCompanyInfos.json"}));
	EXPECT_TRUE(ProgramEvents.empty()) << "nothing to fetch raises no progress event";
	EXPECT_TRUE(GI->Down_Load_necessary_Asset_isok);
}

TEST_F(FNecessaryAssetsTest, SecondRunFetchesWhatChangedOrWentMissing)
{
	RunPhase();
	// One reason for fetching per entry: a.png keeps its version but is deleted below, b.txt goes
	// to version "2", and d.bin is new in the list.
	ServerFile("json/DownLoadInfos.json", AssetList({{"a.png", "tex"}, {"b.txt", "cfg/sub", -1, "2"}, {"d.bin", "tex"}}));
	ServerFile("asset/cfg/sub/b.txt", "B2");
	ServerFile("asset/tex/d.bin", "D");
	std::filesystem::remove(Companion("tex/a.png"));
	ForgetRun();
	RunPhase();

	// The files come in list order, whatever the reason for fetching them.
	EXPECT_EQ(Requested(), (FPathList{"json/DownLoadInfos.json", "asset/tex/a.png", "asset/cfg/sub/b.txt", "asset/tex/d.bin",
							   "json/DownCompanyInfos.json"}));
	EXPECT_EQ(FTestProject::ReadFile(Companion("cfg/sub/b.txt")), "B2");
	EXPECT_EQ(ProgramEvents, (FRows{{3, 1}, {3, 2}, {3, 3}}));
}

TEST_F(FNecessaryAssetsTest, FailedListDownloadComparesTheStoredCopyWithItself)
{
	RunPhase();
	// Kept to show that the 404 body "not here" does not end up in the stored list.
	const std::string Stored = FTestProject::ReadFile(StoredList());
	std::filesystem::remove(Companion("cfg/sub/b.txt"));
	// With no new list, the stored one stands on both sides of the comparison. The versions then
	// agree and only a file missing on disk, here b.txt, is left to fetch.
	Server.Script(BucketPath("json/DownLoadInfos.json"), PathScript::Reply(404, "not here"));
	ForgetRun();
	RunPhase();

	EXPECT_EQ(FTestProject::ReadFile(StoredList()), Stored) << "a failed download writes nothing";
	EXPECT_EQ(Requested(), (FPathList{"json/DownLoadInfos.json", "asset/cfg/sub/b.txt", "json/DownCompanyInfos.json"}))
		<< "only the file missing on disk is fetched";
	EXPECT_EQ(ProgramEvents, (FRows{{1, 1}}));
	EXPECT_TRUE(GI->Down_Load_necessary_Asset_isok);
}

TEST_F(FNecessaryAssetsTest, FailedListDownloadWithoutAStoredCopyFetchesNothing)
{
	// Neither a fresh nor a stored list exists, so there are no entries at all; the phase still
	// has to end and hand over to the company phase.
	Server.Script(BucketPath("json/DownLoadInfos.json"), PathScript::Reply(404));
	RunPhase();
	EXPECT_EQ(Requested(), (FPathList{"json/DownLoadInfos.json", "json/DownCompanyInfos.json"}));
	EXPECT_TRUE(GI->Down_Load_necessary_Asset_isok);
	// No successful download follows that would reset this flag, so the failure stays visible
	// after the end of the phase.
	EXPECT_TRUE(GI->Down_timer_out);
	EXPECT_TRUE(ProgramEvents.empty());
}

TEST_F(FNecessaryAssetsTest, FailedFileCountsAsHandledAndTheNextFollows)
{
	Server.Script(BucketPath("asset/tex/a.png"), PathScript::Reply(503, "busy"));
	RunPhase();
	EXPECT_EQ(Requested(), (FPathList{"json/DownLoadInfos.json", "asset/tex/a.png", "asset/cfg/sub/b.txt",
							   "json/DownCompanyInfos.json"}));
	// The failed a.png is counted too: {2, 1} is its event, {2, 2} that of b.txt.
	EXPECT_EQ(ProgramEvents, (FRows{{2, 1}, {2, 2}}));
	// The body of the 503 answer, "busy", must not be saved as the file.
	EXPECT_FALSE(FTestProject::Exists(Companion("tex/a.png")));
	EXPECT_EQ(FTestProject::ReadFile(Companion("cfg/sub/b.txt")), "B");
}

TEST_F(FNecessaryAssetsTest, NoDownloaderStopsThePhase)
{
	struct FCase
	{
		// The world lets this many requests go out and then refuses to spawn downloaders.
		int RequestsBeforeRefusal;
		FPathList Requested;
		bool bStarted;
		// URLs still queued after the stop. An entry is taken off before its downloader is
		// spawned: refused after one request, a.png is gone and b.txt remains, so 1; refused after
		// two, both are gone, so 0.
		int32 LeftInQueue;
	};
	const FCase Cases[] = {
		{0, {}, false, 0},                               // the list's downloader
		{1, {"json/DownLoadInfos.json"}, true, 1},        // the first file's downloader: its entry leaves the queue
		{2, {"json/DownLoadInfos.json", "asset/tex/a.png"}, true, 0},
	};
	for (const FCase& Case : Cases)
	{
		// Removes the stored list and the files of the previous case; otherwise there would be
		// nothing to fetch.
		std::filesystem::remove_all(LocalFile("Saved/"));
		ForgetRun();
		RefuseSpawnsAfterRequests(Case.RequestsBeforeRefusal);
		RunPhase();
		const std::string What = "refused after " + std::to_string(Case.RequestsBeforeRefusal) + " requests";
		EXPECT_EQ(Requested(), Case.Requested) << What;
		EXPECT_EQ(GI->Down_start, Case.bStarted) << What;
		// A refused spawn is no end of the phase, so the flag that announces the end must stay
		// false.
		EXPECT_FALSE(GI->Down_Load_necessary_Asset_isok) << What;
		EXPECT_EQ(GI->DownLoadUrl.Num(), Case.LeftInQueue) << What;
		EXPECT_EQ(AliveDownloaders(), 0) << What;
		// Lifts the refusal again, because the next case uses the same world.
		World->SetRefuseActorSpawnsForTesting(false);
	}
}

TEST_F(FNecessaryAssetsTest, EntriesThatWouldWriteOutsideTheCompanionFolderFailWithoutARequest)
{
	struct FUnsafe
	{
		std::string Name;
		std::string Folder;
		std::string Logged; // the folder and name as the log line shows them
	};
	const std::vector<FUnsafe> Unsafe = {
		{"esc.png", "../../../..", "../../../..----->>>esc.png"},
		{"esc.png", "tex/../../x", "tex/../../x----->>>esc.png"},
		{"../../../../esc.png", "tex", "tex----->>>../../../../esc.png"},
		{"drive.png", "C:/Windows", "C:/Windows----->>>drive.png"},
		{"C:drive.png", "tex", "tex----->>>C:drive.png"},
		{"back.png", "tex\\..\\..\\..", "tex\\..\\..\\..----->>>back.png"},
		{std::string("nul\0.png", 8), "tex", "tex----->>>nul\\0.png"},
	};
	// The folder "tex/inner/.." climbs but ends in tex, so the entry is accepted and requested as
	// asset/tex/ok.png.
	std::vector<FAsset> Assets = {{"ok.png", "tex/inner/.."}};
	for (const FUnsafe& One : Unsafe)
	{
		Assets.push_back({One.Name, One.Folder});
	}
	Assets.push_back({"../up.png", "tex/inner"}); // climbs, but stays inside the companion folder
	ServerFile("json/DownLoadInfos.json", AssetList(Assets));
	ServerFile("asset/tex/ok.png", "ok");
	ServerFile("asset/tex/up.png", "up");
	RunPhase();

	FPathList Refusals;
	for (const FUnsafe& One : Unsafe)
	{
		Refusals.push_back("Ucorv_GameInstance::G_Down_Load_necessary_Asset_1 Corv:----->>>UnsafeAssetPath----->>>" + One.Logged);
	}
	EXPECT_EQ(Log.MessagesContaining("UnsafeAssetPath"), Refusals);
	FRows Rows;
	// Nine entries in all: ok.png, the seven unsafe ones and up.png.
	for (int32 Handled = 1; Handled <= 9; ++Handled)
	{
		Rows.push_back({9, Handled});
	}
	EXPECT_EQ(ProgramEvents, Rows) << "a refused entry is queued, counted and handled like any file";
	// The first flag matches Down_timer_out, the second Down_space_no_enough. The seven refusals
	// in the middle set the first; the success of the last file clears it again.
	EXPECT_EQ(FlagsAtProgramEvents, (std::vector<FFlags>{{false, false}, {true, false}, {true, false}, {true, false},
										{true, false}, {true, false}, {true, false}, {true, false}, {false, false}}));
	EXPECT_EQ(Log.MessagesContaining("ABackStage_Down_Asset::DownLoadResources Corv:----->>>DownError"),
		FPathList(Unsafe.size(), "ABackStage_Down_Asset::DownLoadResources Corv:----->>>DownError"))
		<< "each refused entry fails as a download without a save path";
	EXPECT_EQ(Requested(), (FPathList{"json/DownLoadInfos.json", "asset/tex/ok.png", "asset/tex/up.png", "json/DownCompanyInfos.json"}))
		<< "nothing is sent for a refused entry";
	EXPECT_EQ(FTestProject::ReadFile(Companion("tex/ok.png")), "ok");
	EXPECT_EQ(FTestProject::ReadFile(Companion("tex/up.png")), "up");
	// Checks a place to which the climbing entries could lead.
	EXPECT_FALSE(FTestProject::Exists(Project.Root() + "esc.png"));
	EXPECT_TRUE(GI->Down_Load_necessary_Asset_isok);
}

TEST_F(FNecessaryAssetsTest, EveryEntryIsQueuedAsListedAndFetchedFromTheAssetFolders)
{
	// A duplicated entry is fetched and counted twice; the web-info rule belongs to the company phase.
	ServerFile("json/DownLoadInfos.json",
		AssetList({{"a.png", "tex"}, {"a.png", "tex"}, {"ShopWebInfo.json", "cfg"}}));
	ServerFile("asset/cfg/ShopWebInfo.json", "from the asset folder");
	// Holds different content under the same name, so the file that arrives tells which folder it
	// was fetched from.
	ServerFile("json/ShopWebInfo.json", "not this one");
	RunPhase();

	EXPECT_EQ(Requested(), (FPathList{"json/DownLoadInfos.json", "asset/tex/a.png", "asset/tex/a.png",
							   "asset/cfg/ShopWebInfo.json", "json/DownCompanyInfos.json"}));
	EXPECT_EQ(ProgramEvents, (FRows{{3, 1}, {3, 2}, {3, 3}}));
	EXPECT_EQ(FTestProject::ReadFile(Companion("cfg/ShopWebInfo.json")), "from the asset folder");
}

TEST_F(FNecessaryAssetsTest, EveryStartResetsTheCompanyCountersAndRestoresTheUserDatabase)
{
	// A copy folder left by an earlier run, in a run that replaces nothing.
	FTestProject::WriteFile(LocalFile("Saved/DataBase/a.db"), "saved");
	// The content differs from the copy folder's file, so reading "saved" afterwards proves that
	// the move overwrote it.
	FTestProject::WriteFile(Companion("Saved/Config/DataBase/a.db"), "from the package");
	GI->Down_Load_Company = 7;
	GI->Down_Load_current_Company = 3;
	// With no downloader the phase stops right after its start, so what is checked below was done
	// by the start alone.
	World->SetRefuseActorSpawnsForTesting(true);
	GI->G_Down_Load_necessary_Asset();

	EXPECT_EQ(GI->Down_Load_Company, 0);
	EXPECT_EQ(GI->Down_Load_current_Company, 0);
	EXPECT_EQ(FTestProject::ReadFile(Companion("Saved/Config/DataBase/a.db")), "saved");
	// The copy folder goes once its files are back; were it kept, a later start would move old
	// data over newer.
	EXPECT_FALSE(FTestProject::Exists(LocalFile("Saved/DataBase")));
	EXPECT_TRUE(Requested().empty());
}
