// The company-asset phase against the bucket server: companies handled in list order with their event
// rows, the URL and save-path rules of the queued files, a company's list lost after a failed download,
// and the stops when the world gives no downloader.
#include "AssetChainTest.h"

#include <algorithm>
#include <functional>

using corv::tools::PathScript;

// Drives the company-asset phase through the real chain: a test lays out server and stored files,
// calls RunPhase, then reads the requests, event rows, log and counters left behind. Across the
// expected rows the four numbers read as files queued for a company, files finished, position of
// the company, and number of companies.
class FCompanyAssetsTest : public FAssetChainTest
{
protected:
	void SetUp() override
	{
		// Overriding SetUp hides the base one, so it has to be called here or the shared fixture
		// stays unprepared.
		FAssetChainTest::SetUp();
		StartGameInstance();
	}

	void RunPhase()
	{
		// This call starts the chain and RunChain carries it on, so a test's checks belong after
		// both.
		GI->G_Down_Load_Asset();
		RunChain();
	}

	// Builds the text that precedes a step's log messages. The " Corv:" at the end matters:
	// without it a search for G_Down_Load_Asset_Company would also match the messages of
	// G_Down_Load_Asset_Company_2.
	static std::string Label(const char* Step) { return std::string("Ucorv_GameInstance::") + Step + " Corv:"; }

	// What stood at the moment a watched request was sent: the company's stored list (empty when there
	// was none) and the failure flag.
	struct FAtRequest
	{
		// Number of matching requests sent. The other fields mean something only when this is
		// above zero, so tests assert it first.
		int Seen = 0;
		// Tells a missing list from an empty one, since StoredList is empty in both cases.
		bool bStoredListThere = false;
		std::string StoredList;
		bool bTimerOut = false;
	};

	// Watches each request for PathBelowBase, looking at company Id's stored list; Also runs after.
	std::shared_ptr<FAtRequest> WatchRequest(const std::string& PathBelowBase, int32 Id, std::function<void()> Also = {})
	{
		// Shared between the hook and the test: the hook holds its own copy of the pointer, so the
		// record outlives this function and the test reads what the hook wrote later.
		auto Seen = std::make_shared<FAtRequest>();
		const std::string Url = BaseUrl(PathBelowBase);
		const std::string Stored = StoredCompanyList(Id);
		// A local copy of the pointer, so the hook captures the instance by value instead of
		// reaching for GI through the fixture.
		Ucorv_GameInstance* Instance = GI;
		FHttpModule::Get().SetRequestSentHook([=](const IHttpRequest& Request) {
			// The whole URL must match, so a company's list is not confused with another company's
			// or with the company list itself.
			if (Request.GetURL().ToStdString() != Url)
			{
				return;
			}
			// A repeated request overwrites the record below, so with more than one the last
			// moment is what remains.
			++Seen->Seen;
			Seen->bStoredListThere = FTestProject::Exists(Stored);
			Seen->StoredList = Seen->bStoredListThere ? FTestProject::ReadFile(Stored) : "";
			Seen->bTimerOut = Instance->Down_timer_out;
			if (Also)
			{
				// Runs after the record is taken, so whatever it changes cannot alter what the
				// record says.
				Also();
			}
		});
		return Seen;
	}
};

// A list entry counts for a company only when its own company number matches. In the first case
// f1.bin stands in company 5's list but carries 3, so company 5 queues nothing; in the second,
// t1.bin stands in company 3's list but carries 5, so company 3 queues nothing.
TEST_F(FCompanyAssetsTest, CompaniesThreeAndFiveRaiseTheirRows)
{
	struct FCase
	{
		const char* What;
		std::vector<FAsset> Three;
		std::vector<FAsset> Five;
		FPathList Requested;
		FRows Events;
	};
	// With two files for company 3 the rows count 1 of 2 and 2 of 2 at company 1 of 2. Company 5
	// adds no file row, and the closing row {2, 2, 2, 2} still shows the file counts of company 3.
	// In the second case company 3 leaves no row at all, and company 5's single file row is
	// followed by an equal closing row.
	const FCase Cases[] = {
		{"three selects two files, five none",
			{{"t1.bin", "c3", 3}, {"t2.bin", "c3/deep", 3}}, {{"f1.bin", "c5", 3}},
			{"json/DownCompanyInfos.json", "json/3/DownLoadCompanyInfos.json", "asset/c3/t1.bin", "asset/c3/deep/t2.bin",
				"json/5/DownLoadCompanyInfos.json"},
			{{2, 1, 1, 2}, {2, 2, 1, 2}, {2, 2, 2, 2}}},
		{"three selects nothing, five one file", {{"t1.bin", "c3", 5}}, {{"f1.bin", "c5", 5}},
			{"json/DownCompanyInfos.json", "json/3/DownLoadCompanyInfos.json", "json/5/DownLoadCompanyInfos.json",
				"asset/c5/f1.bin"},
			{{1, 1, 2, 2}, {1, 1, 2, 2}}},
	};
	for (const FCase& Case : Cases)
	{
		// Stored lists and fetched files both live below Saved, so removing it makes each case a
		// first run; otherwise files of the first case would count as present in the second.
		std::filesystem::remove_all(LocalFile("Saved/"));
		ForgetRun();
		ServerFile("json/DownCompanyInfos.json", CompanyList({3, 5}));
		ServerFile("json/3/DownLoadCompanyInfos.json", AssetList(Case.Three));
		ServerFile("json/5/DownLoadCompanyInfos.json", AssetList(Case.Five));
		// All three files are served in both cases, so a file missing from the requests was left
		// out by selection and not by the server.
		ServerFile("asset/c3/t1.bin", "t1");
		ServerFile("asset/c3/deep/t2.bin", "t2");
		ServerFile("asset/c5/f1.bin", "f1");
		RunPhase();

		EXPECT_EQ(Requested(), Case.Requested) << Case.What;
		EXPECT_EQ(AssetEvents, Case.Events) << Case.What;
		EXPECT_TRUE(ProgramEvents.empty()) << Case.What;
		// One counter holds the number of companies and the other the current position; they are
		// equal once the last company is done.
		EXPECT_EQ(GI->Down_Load_Company, 2) << Case.What;
		EXPECT_EQ(GI->Down_Load_current_Company, 2) << Case.What;
		EXPECT_TRUE(GI->Down_Load_Asset_isok) << Case.What;
		EXPECT_TRUE(GI->Down_start) << Case.What << ": the phase leaves it set";
		EXPECT_TRUE(GI->save_down_company.IsEmpty()) << Case.What;
		// The stored list is the served file byte for byte, not a rewritten form of it.
		EXPECT_EQ(FTestProject::ReadFile(StoredCompanyList(3)),
			FTestProject::ReadFile(BucketDir() + BucketPath("json/3/DownLoadCompanyInfos.json")))
			<< Case.What;
		// The number is how many entries the stored list gave before the download. Saved was
		// wiped, so both companies report 0.
		EXPECT_EQ(Log.MessagesContaining(Label("G_Down_Load_Asset_Company")),
			(FPathList{Label("G_Down_Load_Asset_Company") + "----->>>G_Save_Local_Down_Datas----->>>0",
				Label("G_Down_Load_Asset_Company") + "----->>>G_Save_Local_Down_Datas----->>>0"}))
			<< Case.What;
		// This number counts the entries of the downloaded list before the company filter: company
		// 5 reports 1 in the first case although its entry is dropped.
		EXPECT_EQ(Log.MessagesContaining(Label("G_Down_Load_Asset_Company_2")),
			(FPathList{Label("G_Down_Load_Asset_Company_2") + "----->>>Local_Down_Datas----->>>" +
					std::to_string(Case.Three.size()),
				Label("G_Down_Load_Asset_Company_2") + "----->>>Local_Down_Datas----->>>" + std::to_string(Case.Five.size())}))
			<< Case.What;
	}
	EXPECT_EQ(FTestProject::ReadFile(Companion("c5/f1.bin")), "f1");

	// These are the messages of the second case alone. The label tells the kinds of download
	// apart: the company list, a company's list with its number, and a file with the number of its
	// company.
	const std::string Sent = "ABackStage_Down_Asset::DownLoadResources Corv:";
	EXPECT_EQ(Log.MessagesContaining(Sent),
		(FPathList{Sent + "----->>Down_Asset_Json_" + BaseUrl("json/DownCompanyInfos.json"),
			Sent + "----->>Down_Asset_company_3_" + BaseUrl("json/3/DownLoadCompanyInfos.json"),
			Sent + "----->>Down_Asset_company_5_" + BaseUrl("json/5/DownLoadCompanyInfos.json"),
			Sent + "----->>Down_Asset_5_" + BaseUrl("asset/c5/f1.bin")}));
}

// Ids of zero or below are not companies, so the list yields none. The phase still finishes
// properly, with one closing row of zeros.
TEST_F(FCompanyAssetsTest, CompanyListWithoutIdsEndsThePhaseAtOnce)
{
	ServerFile("json/DownCompanyInfos.json", CompanyList({0, -4}));
	RunPhase();
	EXPECT_EQ(Requested(), (FPathList{"json/DownCompanyInfos.json"}));
	EXPECT_EQ(AssetEvents, (FRows{{0, 0, 0, 0}}));
	EXPECT_TRUE(GI->Down_Load_Asset_isok && GI->Down_start);
}

// Calls the file-queueing step directly for company 12 with 14 entries. Three are dropped: the one
// without a folder, the one without a name and the one of company 13. The remaining 11 are queued
// and the first is taken off, which leaves 10 to compare.
TEST_F(FCompanyAssetsTest, QueuedUrlsAndSavePaths)
{
	// The company's list is already at its stored place; the world gives no downloader, so the file step
	// takes the first entry off the queue and stops, leaving the rest of the queue to be read.
	FTestProject::WriteFile(StoredCompanyList(12),
		AssetList({{"first.bin", "x", 12}, {"ShopWebInfo.json", "cfg", 12}, {"shop_webinfo.JSON", "cfg/", 12},
			{"NoFolderWebInfo.json", "", 12}, {"a.png", "tex/ui", 12}, {"b.png", "tex/", 12}, {"c.png", "other", 13},
			{"", "tex", 12}, {"evil.png", "../../..", 12}, {"d.png", "tex\\ui", 12}, {"e.png", "/abs", 12},
			{"sub\\f.png", "../Brannoch/tex", 12}, {"g.png", "../BRANNOCH/tex", 12}, {"WebInfo.json.old", "cfg", 12}}));
	// Must come before the step is called: with a downloader available the chain would go on and
	// use up the queue.
	World->SetRefuseActorSpawnsForTesting(true);
	GI->G_Down_Load_Asset_Company_2(12, Down_Asset, false);

	const std::string Base = BaseUrl();
	const std::string Folder = Companion();
	FPathList Urls;
	FPathList SavePaths;
	// The two arrays run in parallel, URL and save path of one file at the same index. That is why
	// a refused entry keeps its place with an empty path instead of being left out.
	for (int32 Index = 0; Index < GI->DownLoadUrl.Num(); ++Index)
	{
		Urls.push_back(GI->DownLoadUrl[Index].ToStdString());
		SavePaths.push_back(GI->Downsavepath[Index].ToStdString());
	}
	// A URL is the listed folder, a slash and the name, joined without tidying, so "tex/" gives a
	// double slash and ".." or a backslash stays in. A name holding the web-info marker, in upper
	// or lower case, goes to json/12/ instead and its folder is ignored.
	EXPECT_EQ(Urls, (FPathList{Base + "json/12/ShopWebInfo.json", Base + "json/12/shop_webinfo.JSON",
						Base + "asset/tex/ui/a.png", Base + "asset/tex//b.png", Base + "asset/../../../evil.png",
						Base + "asset/tex\\ui/d.png", Base + "asset//abs/e.png", Base + "asset/../Brannoch/tex/sub\\f.png",
						Base + "asset/../BRANNOCH/tex/g.png", Base + "json/12/WebInfo.json.old"}))
		<< "the web-info rule matches the marker anywhere in the name";
	// Save paths are resolved, unlike the URLs. "../Brannoch/tex" leads out and back into the
	// companion folder and becomes "tex", while "../BRANNOCH/tex" differs in case and is refused.
	// "/abs" is taken as a folder below the companion folder, not as an absolute path. Web-info
	// files go to their listed folder.
	EXPECT_EQ(SavePaths, (FPathList{Folder + "cfg/ShopWebInfo.json", Folder + "cfg//shop_webinfo.JSON",
							 Folder + "tex/ui/a.png", Folder + "tex//b.png", "", Folder + "tex/ui/d.png",
							 Folder + "abs/e.png", Folder + "tex/sub/f.png", "", Folder + "cfg/WebInfo.json.old"}))
		<< "a refused entry is queued without a save path; \\ is written as /";
	EXPECT_EQ(GI->Down_Load_Num, 11) << "counted before the first file's step, refused entries included";
	// One message for each refused entry, folder first and then name, written while the queue is
	// filled, since no file was requested here.
	EXPECT_EQ(Log.MessagesContaining("UnsafeAssetPath"),
		(FPathList{Label("G_Down_Load_Asset_Company_2") + "----->>>UnsafeAssetPath----->>>../../..----->>>evil.png",
			Label("G_Down_Load_Asset_Company_2") + "----->>>UnsafeAssetPath----->>>../BRANNOCH/tex----->>>g.png"}));
	EXPECT_TRUE(Requested().empty());
}

// Follows the web-info rule through a complete run: where the file is requested from, and where it
// is written.
TEST_F(FCompanyAssetsTest, WebInfoEntryComesFromTheCompanysJsonFolder)
{
	ServerFile("json/DownCompanyInfos.json", CompanyList({12}));
	// The last entry has no folder, so it is not queued although its name fits the web-info rule.
	ServerFile("json/12/DownLoadCompanyInfos.json",
		AssetList({{"ShopWebInfo.json", "cfg", 12}, {"a.png", "tex/ui", 12}, {"OtherWebInfo.json", "", 12}}));
	ServerFile("json/12/ShopWebInfo.json", "shop");
	// A decoy with other content at the place the ordinary rule would give; fetching from there
	// would show in the saved file.
	ServerFile("asset/cfg/ShopWebInfo.json", "not this one");
	ServerFile("asset/tex/ui/a.png", "png");
	RunPhase();

	EXPECT_EQ(Requested(), (FPathList{"json/DownCompanyInfos.json", "json/12/DownLoadCompanyInfos.json",
							   "json/12/ShopWebInfo.json", "asset/tex/ui/a.png"}));
	EXPECT_EQ(FTestProject::ReadFile(Companion("cfg/ShopWebInfo.json")), "shop") << "saved below its own folder";
	EXPECT_EQ(FTestProject::ReadFile(Companion("tex/ui/a.png")), "png");
	// Two files of one company give two file rows, and the closing row repeats the second.
	EXPECT_EQ(AssetEvents, (FRows{{2, 1, 1, 1}, {2, 2, 1, 1}, {2, 2, 1, 1}}));
	// A web-info file is logged with the company number just like an ordinary file, although its
	// URL lies in the json folder.
	EXPECT_EQ(Log.MessagesContaining("----->>Down_Asset_12_"),
		(FPathList{"ABackStage_Down_Asset::DownLoadResources Corv:----->>Down_Asset_12_" + BaseUrl("json/12/ShopWebInfo.json"),
			"ABackStage_Down_Asset::DownLoadResources Corv:----->>Down_Asset_12_" + BaseUrl("asset/tex/ui/a.png")}));
}

// Three runs on the same disk: a complete one, one in which company 3's list cannot be fetched,
// and one after the server has recovered.
TEST_F(FCompanyAssetsTest, LostCompanyListIsDeletedThenTheCompanyIsFetchedWhole)
{
	ServerFile("json/DownCompanyInfos.json", CompanyList({3, 5}));
	ServerFile("json/3/DownLoadCompanyInfos.json", AssetList({{"t1.bin", "c3", 3}, {"t2.bin", "c3", 3}}));
	ServerFile("json/5/DownLoadCompanyInfos.json", AssetList({{"f1.bin", "c5", 5}}));
	ServerFile("asset/c3/t1.bin", "t1");
	ServerFile("asset/c3/t2.bin", "t2");
	ServerFile("asset/c5/f1.bin", "f1");
	// The first run puts both stored lists and all three files in place, which the next two runs
	// build on.
	RunPhase();
	ASSERT_TRUE(FTestProject::Exists(StoredCompanyList(3)) && FTestProject::Exists(StoredCompanyList(5)));

	// The company list arrived, so company 3's stored list is deleted before it is requested; the request
	// fails, nothing of company 3 is fetched, and company 5 keeps its stored list since the download before
	// its step failed.
	Server.Script(BucketPath("json/3/DownLoadCompanyInfos.json"), PathScript::Reply(404));
	const std::string StoredFive = FTestProject::ReadFile(StoredCompanyList(5));
	ForgetRun();
	RunPhase();
	EXPECT_FALSE(FTestProject::Exists(StoredCompanyList(3)));
	EXPECT_EQ(FTestProject::ReadFile(StoredCompanyList(5)), StoredFive);
	EXPECT_EQ(Requested(), (FPathList{"json/DownCompanyInfos.json", "json/3/DownLoadCompanyInfos.json",
							   "json/5/DownLoadCompanyInfos.json"}));
	// Company 3 has no list left to read and reports 0. Company 5 reports its one entry, which is
	// unchanged and on disk, so it is not fetched.
	EXPECT_EQ(Log.MessagesContaining(Label("G_Down_Load_Asset_Company_2")),
		(FPathList{Label("G_Down_Load_Asset_Company_2") + "----->>>Local_Down_Datas----->>>0",
			Label("G_Down_Load_Asset_Company_2") + "----->>>Local_Down_Datas----->>>1"}));
	// No file was queued in the run, so the closing row is the only one; it still counts both
	// companies.
	EXPECT_EQ(AssetEvents, (FRows{{0, 0, 2, 2}}));
	EXPECT_EQ(FTestProject::ReadFile(Companion("c3/t1.bin")), "t1") << "files stay on disk";
	EXPECT_FALSE(GI->Down_timer_out) << "the last download, company 5's list, succeeded";

	// Next run: company 3 has no previous list, so every entry of its own is fetched, on disk or not.
	Server.ClearScripts();
	ForgetRun();
	RunPhase();
	// Company 5 has a stored list and its file on disk, so its list is requested but f1.bin is
	// not.
	EXPECT_EQ(Requested(), (FPathList{"json/DownCompanyInfos.json", "json/3/DownLoadCompanyInfos.json", "asset/c3/t1.bin",
							   "asset/c3/t2.bin", "json/5/DownLoadCompanyInfos.json"}));
	EXPECT_EQ(AssetEvents, (FRows{{2, 1, 1, 2}, {2, 2, 1, 2}, {2, 2, 2, 2}}));
}

// Neither list can be downloaded, so the phase lives on what an earlier run stored: the company
// list, company 3's list and its file.
TEST_F(FCompanyAssetsTest, FailedCompanyListKeepsTheFirstCompanysStoredList)
{
	// The stored company list names company 3, which is how the phase knows of a company at all
	// when the download fails.
	FTestProject::WriteFile(LocalFile("Saved/Config/Down/DownCompanyInfos.json"), CompanyList({3}));
	FTestProject::WriteFile(StoredCompanyList(3), AssetList({{"t1.bin", "c3", 3}}));
	FTestProject::WriteFile(Companion("c3/t1.bin"), "t1");
	Server.Script(BucketPath("json/DownCompanyInfos.json"), PathScript::Reply(404));
	Server.Script(BucketPath("json/3/DownLoadCompanyInfos.json"), PathScript::Reply(404));
	RunPhase();

	EXPECT_EQ(Requested(), (FPathList{"json/DownCompanyInfos.json", "json/3/DownLoadCompanyInfos.json"}))
		<< "the stored lists stand in for both failed downloads, and the file is on disk";
	// A company's list is deleted before its request only if the download before it succeeded.
	// Here the company list failed just before, so company 3's list stays and can stand in.
	EXPECT_TRUE(FTestProject::Exists(StoredCompanyList(3)));
	EXPECT_EQ(AssetEvents, (FRows{{0, 0, 1, 1}}));
	// One entry was read from the stored list, so the step had something to compare with.
	EXPECT_EQ(Log.MessagesContaining(Label("G_Down_Load_Asset_Company")).front(),
		Label("G_Down_Load_Asset_Company") + "----->>>G_Save_Local_Down_Datas----->>>1");
}

// The refusal comes one step later in each case, which shows what the phase has already changed at
// each point where it can stop.
TEST_F(FCompanyAssetsTest, NoDownloaderStopsThePhase)
{
	struct FCase
	{
		// How many requests may be sent before the world starts to refuse; 0 refuses the first
		// downloader.
		int RequestsBeforeRefusal;
		FPathList Requested;
		bool bStarted;
		bool bStoredListKept;
		// Files still queued at the stop. With t1.bin and t2.bin queued, the file step takes
		// t1.bin off before it asks for a downloader, so 1 remains.
		int32 LeftInQueue;
	};
	const FCase Cases[] = {
		{0, {}, false, true, 0},                                                    // the company list's downloader
		{1, {"json/DownCompanyInfos.json"}, true, true, 0},                         // company 3's list: not read, not deleted
		{2, {"json/DownCompanyInfos.json", "json/3/DownLoadCompanyInfos.json"}, true, false, 1}, // its first file
	};
	ServerFile("json/DownCompanyInfos.json", CompanyList({3, 5}));
	// Version 2 sets the served list apart from the stored one written below, so a replaced list
	// can be told by its content.
	ServerFile("json/3/DownLoadCompanyInfos.json", AssetList({{"t1.bin", "c3", 3, "2"}, {"t2.bin", "c3", 3, "2"}}));
	for (const FCase& Case : Cases)
	{
		// Written anew for each case, so that every case starts from the same stored list whatever
		// the case before did to it.
		FTestProject::WriteFile(StoredCompanyList(3), AssetList({{"t1.bin", "c3", 3}}));
		ForgetRun();
		RefuseSpawnsAfterRequests(Case.RequestsBeforeRefusal);
		RunPhase();
		const std::string What = "refused after " + std::to_string(Case.RequestsBeforeRefusal) + " requests";
		EXPECT_EQ(Requested(), Case.Requested) << What;
		// Down_start becomes true once the company list's downloader exists, and a later stop does
		// not take it back.
		EXPECT_EQ(GI->Down_start, Case.bStarted) << What;
		EXPECT_FALSE(GI->Down_Load_Asset_isok) << What;
		// A stopped phase raises no closing row, and no file got far enough to raise one of its
		// own.
		EXPECT_TRUE(AssetEvents.empty()) << What;
		// Content is compared, not mere presence: in the last case a list exists at this place
		// again, but it is the downloaded one.
		EXPECT_EQ(FTestProject::ReadFile(StoredCompanyList(3)) == AssetList({{"t1.bin", "c3", 3}}), Case.bStoredListKept)
			<< What;
		EXPECT_EQ(GI->DownLoadUrl.Num(), Case.LeftInQueue) << What;
		EXPECT_EQ(AliveDownloaders(), 0) << What;
		// Lifts the refusal so that the next case can get as many downloaders as it allows for.
		World->SetRefuseActorSpawnsForTesting(false);
	}
	EXPECT_EQ(Log.MessagesContaining(Label("G_Down_Load_Asset_Company")).size(), 1u)
		<< "the last case's company step ran once";
}

// Each case makes one complete run, then a second with one failing download, and looks at company
// 5's stored list at the moment its request goes out.
TEST_F(FCompanyAssetsTest, FailedDownloadLetsTheNextCompanyKeepItsStoredList)
{
	// Whatever failed last before company 5's step, a file of company 3 or company 3's own list (which then
	// queues nothing), the failure flag reaches company 5's step.
	struct FCase
	{
		const char* What;
		std::string FailingPath;
		PathScript Failure;
		FPathList Requested;
		std::string FailedSavePath;
		FRows Events;
	};
	// The failure message names a company list by this relative path, while for a file it gives
	// the path below the companion folder.
	const std::string StoredThree = "../../../corvessa/Saved/project/Wexmoor/Brannoch/Saved/Config/User/3/DownLoadCompanyInfos.json";
	// A failed file still counts as finished: the row {1, 1, 1, 2} is raised for t1.bin in both
	// file cases. When company 3's list fails nothing is queued, and only the closing row {0, 0,
	// 2, 2} is left.
	const FCase Cases[] = {
		{"a file, 404", "asset/c3/t1.bin", PathScript::Reply(404),
			{"json/DownCompanyInfos.json", "json/3/DownLoadCompanyInfos.json", "asset/c3/t1.bin", "json/5/DownLoadCompanyInfos.json"},
			Companion("c3/t1.bin"), {{1, 1, 1, 2}, {1, 1, 2, 2}}},
		{"a file, dropped connection", "asset/c3/t1.bin", PathScript::DropConnection(),
			{"json/DownCompanyInfos.json", "json/3/DownLoadCompanyInfos.json", "asset/c3/t1.bin", "json/5/DownLoadCompanyInfos.json"},
			Companion("c3/t1.bin"), {{1, 1, 1, 2}, {1, 1, 2, 2}}},
		{"company 3's list, 404", "json/3/DownLoadCompanyInfos.json", PathScript::Reply(404),
			{"json/DownCompanyInfos.json", "json/3/DownLoadCompanyInfos.json", "json/5/DownLoadCompanyInfos.json"}, StoredThree,
			{{0, 0, 2, 2}}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		std::filesystem::remove_all(LocalFile("Saved/"));
		// A failure scripted by the case before would otherwise spoil this case's complete first
		// run.
		Server.ClearScripts();
		ForgetRun();
		ServerFile("json/DownCompanyInfos.json", CompanyList({3, 5}));
		ServerFile("json/3/DownLoadCompanyInfos.json", AssetList({{"t1.bin", "c3", 3}}));
		ServerFile("json/5/DownLoadCompanyInfos.json", AssetList({{"f1.bin", "c5", 5}}));
		ServerFile("asset/c3/t1.bin", "t1");
		ServerFile("asset/c5/f1.bin", "f1");
		RunPhase();
		ASSERT_TRUE(FTestProject::Exists(StoredCompanyList(5)));

		// Company 3's file is missing again; one download of company 3 fails. Company 5's list must not be
		// deleted before it is requested, since the download before its step failed.
		std::filesystem::remove(Companion("c3/t1.bin"));
		// In the file cases the path is requested only because t1.bin was removed: an unchanged
		// entry that is on disk is not fetched, and the scripted failure would never be met.
		Server.Script(BucketPath(Case.FailingPath), Case.Failure);
		const std::string StoredFive = FTestProject::ReadFile(StoredCompanyList(5));
		ForgetRun();
		// The end of the run cannot show a deletion, because company 5's list is downloaded again
		// with the same content. Hence the look at the moment of the request.
		const auto AtFive = WatchRequest("json/5/DownLoadCompanyInfos.json", 5);
		RunPhase();

		// The transport may send a request once more after its connection was dropped: repeats are one file.
		FPathList Paths = Requested();
		// Only neighbouring repeats are joined, so a path requested again later in the run would
		// still show.
		Paths.erase(std::unique(Paths.begin(), Paths.end()), Paths.end());
		EXPECT_EQ(Paths, Case.Requested);
		ASSERT_EQ(AtFive->Seen, 1);
		EXPECT_TRUE(AtFive->bStoredListThere) << "company 5's stored list kept";
		EXPECT_EQ(AtFive->StoredList, StoredFive);
		EXPECT_TRUE(AtFive->bTimerOut) << "the failure is flagged";
		// One failed download gives one message, also when the dropped request was sent again.
		EXPECT_EQ(Log.MessagesContaining("----->>>DownError----->>>"),
			FPathList{"ABackStage_Down_Asset::OnRequestCompletes Corv:----->>>DownError----->>>" + Case.FailedSavePath});
		EXPECT_EQ(AssetEvents, Case.Events);
		EXPECT_EQ(GI->Down_Load_Company, 2);
		EXPECT_EQ(GI->Down_Load_current_Company, 2);
		EXPECT_TRUE(GI->Down_Load_Asset_isok && GI->Down_start);
		// The failed download leaves no file behind, so the next comparison would find it missing
		// and select it again.
		EXPECT_FALSE(FTestProject::Exists(Companion("c3/t1.bin")));
	}
}

// An answer with status 200 counts as a successful download whatever its body holds. It therefore
// replaces the good stored list, and the loss shows in the run after it.
TEST_F(FCompanyAssetsTest, UnreadableCompanyListReplacesTheStoredOneAndQueuesNothing)
{
	ServerFile("json/DownCompanyInfos.json", CompanyList({3, 5}));
	// Two usable entries, one without a name and one without a folder. The last two are never
	// requested in the runs below.
	const std::string Three = AssetList({{"t1.bin", "c3", 3}, {"t2.bin", "c3", 3}, {"", "c3", 3}, {"t3.bin", "", 3}});
	ServerFile("json/3/DownLoadCompanyInfos.json", Three);
	ServerFile("json/5/DownLoadCompanyInfos.json", AssetList({}));
	ServerFile("asset/c3/t1.bin", "t1");
	ServerFile("asset/c3/t2.bin", "t2");
	RunPhase();
	ASSERT_EQ(FTestProject::ReadFile(Companion("c3/t2.bin")), "t2");

	const std::string ErrorPage = "<html>Service Unavailable</html>";
	// Status 200 is the point here: with a 404 nothing would be stored.
	Server.Script(BucketPath("json/3/DownLoadCompanyInfos.json"), PathScript::Reply(200, ErrorPage));
	ForgetRun();
	RunPhase();
	EXPECT_EQ(FTestProject::ReadFile(StoredCompanyList(3)), ErrorPage) << "the stored list is replaced";
	EXPECT_EQ(Requested(), (FPathList{"json/DownCompanyInfos.json", "json/3/DownLoadCompanyInfos.json",
							   "json/5/DownLoadCompanyInfos.json"}))
		<< "nothing of company 3 is queued";
	// The page is read as a list of no entries, so the step goes on with 0 instead of stopping the
	// chain.
	EXPECT_EQ(Log.MessagesContaining(Label("G_Down_Load_Asset_Company_2")).front(),
		Label("G_Down_Load_Asset_Company_2") + "----->>>Local_Down_Datas----->>>0");
	EXPECT_EQ(AssetEvents, (FRows{{0, 0, 2, 2}})) << "company 3 is counted";
	EXPECT_TRUE(GI->Down_Load_Asset_isok);

	// Next run: the stored list says nothing, so every entry with a name and a folder is fetched again.
	Server.ClearScripts();
	ForgetRun();
	RunPhase();
	EXPECT_EQ(Requested(), (FPathList{"json/DownCompanyInfos.json", "json/3/DownLoadCompanyInfos.json", "asset/c3/t1.bin",
							   "asset/c3/t2.bin", "json/5/DownLoadCompanyInfos.json"}));
	// The served list takes the place of the error page, so the run after this one can compare
	// again.
	EXPECT_EQ(FTestProject::ReadFile(StoredCompanyList(3)), Three);
}

// Companies are worked through by position, not by distinct number. The second visit to company 3
// compares against the list stored by the first.
TEST_F(FCompanyAssetsTest, CompanyListedTwiceIsHandledTwice)
{
	ServerFile("json/DownCompanyInfos.json", CompanyList({3, 5, 3}));
	ServerFile("json/3/DownLoadCompanyInfos.json", AssetList({{"t1.bin", "c3", 3}, {"t2.bin", "c3", 3}}));
	ServerFile("json/5/DownLoadCompanyInfos.json", AssetList({}));
	ServerFile("asset/c3/t1.bin", "t1");
	ServerFile("asset/c3/t2.bin", "t2");
	// t2 fails the first time only: the script goes once company 5's list is requested.
	Server.Script(BucketPath("asset/c3/t2.bin"), PathScript::Reply(404));
	// Company 5 stands between the two visits, so its request is a point where the first visit is
	// surely over and the second has not begun. Only the action is needed; the returned record is
	// not used.
	WatchRequest("json/5/DownLoadCompanyInfos.json", 5, [this] { Server.ClearScript(BucketPath("asset/c3/t2.bin")); });
	RunPhase();

	EXPECT_EQ(Requested(),
		(FPathList{"json/DownCompanyInfos.json", "json/3/DownLoadCompanyInfos.json", "asset/c3/t1.bin", "asset/c3/t2.bin",
			"json/5/DownLoadCompanyInfos.json", "json/3/DownLoadCompanyInfos.json", "asset/c3/t2.bin"}))
		<< "the second time only the file still missing is fetched";
	// Counts places in the list, so the repeated company 3 counts twice.
	EXPECT_EQ(GI->Down_Load_Company, 3);
	EXPECT_EQ(GI->Down_Load_current_Company, 3);
	// The failed t2.bin still raises {2, 2, 1, 3}. Company 5 queues nothing and has no row; the
	// second visit queues one file, and the closing row repeats its numbers.
	EXPECT_EQ(AssetEvents, (FRows{{2, 1, 1, 3}, {2, 2, 1, 3}, {1, 1, 3, 3}, {1, 1, 3, 3}}));
	EXPECT_EQ(Log.MessagesContaining(Label("G_Down_Load_Asset_Company")).size(), 3u);
	EXPECT_EQ(FTestProject::ReadFile(Companion("c3/t2.bin")), "t2");
	EXPECT_TRUE(GI->Down_Load_Asset_isok);
}

// Here the refusal comes after company 3 is complete, so its results must stand while company 5 is
// left as it was.
TEST_F(FCompanyAssetsTest, RefusedSpawnForALaterCompanyStopsTheChain)
{
	ServerFile("json/DownCompanyInfos.json", CompanyList({3, 5}));
	ServerFile("json/3/DownLoadCompanyInfos.json", AssetList({{"t1.bin", "c3", 3}}));
	ServerFile("asset/c3/t1.bin", "t1");
	const std::string StoredFive = AssetList({{"f1.bin", "c5", 5}});
	// Put in place beforehand because the download before company 5's step succeeds, the condition
	// under which its stored list would be deleted.
	FTestProject::WriteFile(StoredCompanyList(5), StoredFive);
	// The company list, company 3's list and its file are sent; company 5's downloader is refused.
	RefuseSpawnsAfterRequests(3);
	RunPhase();

	EXPECT_EQ(Requested(), (FPathList{"json/DownCompanyInfos.json", "json/3/DownLoadCompanyInfos.json", "asset/c3/t1.bin"}));
	EXPECT_EQ(FTestProject::ReadFile(Companion("c3/t1.bin")), "t1");
	EXPECT_EQ(FTestProject::ReadFile(StoredCompanyList(5)), StoredFive) << "not deleted";
	EXPECT_EQ(Log.MessagesContaining(Label("G_Down_Load_Asset_Company")),
		FPathList{Label("G_Down_Load_Asset_Company") + "----->>>G_Save_Local_Down_Datas----->>>0"})
		<< "company 5's stored list is not read";
	// Only the file row of company 3; a finished phase would have added a closing row {1, 1, 2,
	// 2}.
	EXPECT_EQ(AssetEvents, (FRows{{1, 1, 1, 2}}));
	EXPECT_TRUE(GI->Down_start);
	EXPECT_FALSE(GI->Down_Load_Asset_isok);
	EXPECT_EQ(AliveDownloaders(), 0);
}

// The server offers companies 3 and 5 while the local list names only 3, so the number of
// companies handled tells which list was used. The set-up needs an account bound by file
// permissions, since root may write to a read-only file.
TEST_F(FCompanyAssetsTest, UnsavableCompanyListCountsAsAFailedDownload)
{
	// The local company list is read-only, so the downloaded one cannot be stored over it: the stored copy
	// stands in, and company 3's step is told the download failed, so it keeps its stored list.
	const std::string LocalList = LocalFile("Saved/Config/Down/DownCompanyInfos.json");
	// Written before the write permission is taken away, as it could not be filled afterwards.
	FTestProject::WriteFile(LocalList, CompanyList({3}));
	::chmod(LocalList.c_str(), 0444);
	const std::string StoredThree = AssetList({{"t1.bin", "c3", 3}});
	FTestProject::WriteFile(StoredCompanyList(3), StoredThree);
	FTestProject::WriteFile(Companion("c3/t1.bin"), "t1");
	ServerFile("json/DownCompanyInfos.json", CompanyList({3, 5}));
	// Same content as the stored list and the file is on disk, so no file request can mix with the
	// ones checked.
	ServerFile("json/3/DownLoadCompanyInfos.json", StoredThree);
	const auto AtThree = WatchRequest("json/3/DownLoadCompanyInfos.json", 3);
	RunPhase();

	EXPECT_EQ(FTestProject::ReadFile(LocalList), CompanyList({3}));
	EXPECT_EQ(Requested(), (FPathList{"json/DownCompanyInfos.json", "json/3/DownLoadCompanyInfos.json"}))
		<< "only the stored list's company";
	ASSERT_EQ(AtThree->Seen, 1);
	EXPECT_TRUE(AtThree->bStoredListThere) << "company 3's stored list kept";
	EXPECT_EQ(AtThree->StoredList, StoredThree);
	// The download itself succeeded, yet the flag is set: not being able to store the result is
	// enough.
	EXPECT_TRUE(AtThree->bTimerOut);
	EXPECT_EQ(GI->Down_Load_Company, 1);
	EXPECT_EQ(AssetEvents, (FRows{{0, 0, 1, 1}}));
	::chmod(LocalList.c_str(), 0644);
}
