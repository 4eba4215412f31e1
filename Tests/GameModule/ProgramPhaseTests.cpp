// The program-package phase against the bucket server, through the whole chain: which road the versions
// choose, what is fetched and saved, the events, the failures that let the chain go on, the spawn
// failures that stop it, and the user database carried across a reinstallation.
#include "ChainFixture.h"

#include "Engine/World.h"
#include "HAL/PlatformMisc.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Misc/Paths.h"

#include <algorithm>
#include <filesystem>
#include <functional>

using corv::tools::PathScript;

namespace
{
// One entry of a package list together with the bytes the server holds for it. Url and SavePath
// are independent of each other, so a test can tell the remote place from the local one.
struct FProgramFile
{
	std::string Url;      // below program/
	std::string SavePath; // below the install root
	std::string Content;
};

using FRows = std::vector<std::vector<int32>>;
}

class FProgramPhaseTest : public FChainTest
{
protected:
	// Puts the files and the list naming them on the bucket. The list keeps the order of Files, on
	// which the expected request orders rest.
	void StageServerPackage(const std::string& Version, const std::vector<FProgramFile>& Files)
	{
		std::vector<std::pair<std::string, std::string>> Entries;
		for (const FProgramFile& File : Files)
		{
			Entries.emplace_back(File.Url, File.SavePath);
			ServerFile("program/" + File.Url, File.Content);
		}
		ServerFile("json/package_down.json", PackageList(Version, Entries));
	}

	// Writes only the list that an earlier run would have stored. Content is ignored and nothing
	// is installed, so a test has to place the installed files itself.
	void StageStoredPackage(const std::string& Version, const std::vector<FProgramFile>& Files)
	{
		std::vector<std::pair<std::string, std::string>> Entries;
		for (const FProgramFile& File : Files)
		{
			Entries.emplace_back(File.Url, File.SavePath);
		}
		FTestProject::WriteFile(LocalFile("Saved/Config/Down/package_down.json"), PackageList(Version, Entries));
	}

	// An empty argument gives the install root with its trailing slash, which the tests use to
	// clear the root and to match log lines.
	std::string Installed(const std::string& BelowInstallRoot) const { return LocalFile("Saved/project/" + BelowInstallRoot); }
	// The companion's user database lies inside the install root, so clearing the root would
	// destroy it; this is why a replacement copies it out first.
	std::string Database(const std::string& Below = "") const
	{
		return Installed("Wexmoor/Brannoch/Saved/Config/DataBase/" + Below);
	}

	// The paths below the base URL that the server was asked for, in order.
	std::vector<std::string> Requested() const
	{
		std::vector<std::string> Paths;
		for (const std::string& Path : Server.RequestedPaths())
		{
			// Cuts off the bucket prefix by its length, so the requests must lie below the base
			// URL.
			Paths.push_back(Path.substr(BucketPath("").size()));
		}
		return Paths;
	}
	std::vector<std::string> RequestedPrograms() const
	{
		std::vector<std::string> Programs;
		for (const std::string& Path : Requested())
		{
			// A find that starts at position 0 and must match there is a test for the prefix
			// "program/".
			if (Path.rfind("program/", 0) == 0)
			{
				// 8 is the length of "program/", so "program/bin/core.dll" becomes "bin/core.dll".
				Programs.push_back(Path.substr(8));
			}
		}
		return Programs;
	}

	// One complete launcher run on the current state of the disk. A test that has a run behind it
	// deletes World and GI first, then calls this to act as a restarted launcher.
	void StartUpdate()
	{
		StartGameInstance();
		GI->G_Down_Load_program();
		RunChain();
	}

	// Some tests pick entries by index to decide what is installed, so the order matters: 0
	// app.exe, 1 core.dll, 2 one.pak, 3 two.pak, 4 Brannoch.exe.
	const std::vector<FProgramFile> FiveFiles = {
		{"bin/app.exe", "Wexmoor/app.exe", "app"},
		{"bin/core.dll", "Wexmoor/core.dll", "core"},
		{"data/one.pak", "Wexmoor/Brannoch/Content/one.pak", "one"},
		{"data/two.pak", "Wexmoor/Brannoch/Content/two.pak", "two"},
		{"Brannoch.exe", "Wexmoor/Brannoch.exe", "launcher"},
	};
};

TEST_F(FProgramPhaseTest, FirstInstallRunsAllThreePhases)
{
	// The URLs use x/ and the save paths y/, so a mix-up of the two would show in the requests or
	// on disk.
	StageServerPackage("1.0.0", {{"x/app.exe", "y/app.exe", "app"}, {"x/core.dll", "y/core.dll", "core"},
									{"Brannoch.exe", "Wexmoor/Brannoch.exe", "launcher"}});
	ServerFile("json/DownLoadInfos.json",
		R"({"version_number":"1","List":[{"SelfName":"n1.dat","DownPath":"common","Company_ID":-1,"Asset_version":"1"}]})");
	ServerFile("asset/common/n1.dat", "necessary");
	ServerFile("json/DownCompanyInfos.json", R"({"List":[{"Company_ID":3},{"Company_ID":5}]})");
	ServerFile("json/3/DownLoadCompanyInfos.json",
		R"({"List":[{"SelfName":"c3.dat","DownPath":"c3","Company_ID":3,"Asset_version":"1"},)"
		R"({"SelfName":"3WebInfo.json","DownPath":"c3","Company_ID":3,"Asset_version":"1"}]})");
	ServerFile("asset/c3/c3.dat", "three");
	ServerFile("json/3/3WebInfo.json", "web info");
	ServerFile("json/5/DownLoadCompanyInfos.json",
		R"({"List":[{"SelfName":"c5.dat","DownPath":"c5","Company_ID":5,"Asset_version":"1"}]})");
	ServerFile("asset/c5/c5.dat", "five");

	StartUpdate();

	// Fixes the order across the phases: the program files, the necessary assets, then one company
	// after the other, with each company's list ahead of its files.
	EXPECT_EQ(Requested(),
		(std::vector<std::string>{"json/package_down.json", "program/x/app.exe", "program/x/core.dll", "program/Brannoch.exe",
			"json/DownLoadInfos.json", "asset/common/n1.dat", "json/DownCompanyInfos.json", "json/3/DownLoadCompanyInfos.json",
			"asset/c3/c3.dat", "json/3/3WebInfo.json", "json/5/DownLoadCompanyInfos.json", "asset/c5/c5.dat"}));
	EXPECT_EQ(FTestProject::ReadFile(Installed("y/app.exe")), "app");
	EXPECT_EQ(FTestProject::ReadFile(Installed("y/core.dll")), "core");
	EXPECT_EQ(FTestProject::ReadFile(Installed("Wexmoor/Brannoch.exe")), "launcher");
	EXPECT_EQ(FTestProject::ReadFile(Installed("Wexmoor/Brannoch/common/n1.dat")), "necessary");
	EXPECT_EQ(FTestProject::ReadFile(Installed("Wexmoor/Brannoch/c3/c3.dat")), "three");
	// The web-info file is requested from json/3/ but saved in the entry's own folder, next to
	// c3.dat.
	EXPECT_EQ(FTestProject::ReadFile(Installed("Wexmoor/Brannoch/c3/3WebInfo.json")), "web info");
	EXPECT_EQ(FTestProject::ReadFile(Installed("Wexmoor/Brannoch/c5/c5.dat")), "five");
	EXPECT_EQ(FTestProject::ReadFile(LocalFile("Saved/Config/Down/package_down.json")),
		FTestProject::ReadFile(BucketDir() + BucketPath("json/package_down.json")));

	EXPECT_EQ(InitEvents, 1);
	// The program and the necessary phase raise the same event. The first three rows are the
	// package files; {1, 1} is the one necessary file, with the counters begun anew.
	EXPECT_EQ(ProgramEvents, (FRows{{3, 1}, {3, 2}, {3, 3}, {1, 1}}));
	// A row is {files, handled, company position, companies}. The third and fourth columns count
	// positions, not IDs: company 3 is 1 of 2 and company 5 is 2 of 2. The last row repeats,
	// although company 5 has a single file.
	EXPECT_EQ(AssetEvents, (FRows{{2, 1, 1, 2}, {2, 2, 1, 2}, {1, 1, 2, 2}, {1, 1, 2, 2}}));
	EXPECT_EQ(GI->Corv_Version_Num.ToStdString(), "1.0.0");
	EXPECT_TRUE(GI->Down_Load_program_isok && GI->Down_Load_necessary_Asset_isok && GI->Down_Load_Asset_isok);
	EXPECT_TRUE(GI->Down_start) << "the company phase leaves it set";
	EXPECT_FALSE(GI->Down_timer_out || GI->Down_space_no_enough);
	EXPECT_TRUE(GI->DownLoadUrl.IsEmpty() && GI->Downsavepath.IsEmpty());

	const std::string Sent = "ABackStage_Down_Asset::DownLoadResources Corv:";
	const std::vector<std::string> SentLines = Log.MessagesContaining(Sent);
	// Stops the test before the two indexed accesses below.
	ASSERT_GE(SentLines.size(), 4u);
	EXPECT_EQ(SentLines[0], Sent + "----->>program_json_" + BaseUrl("json/package_down.json"));
	EXPECT_EQ(SentLines[1], Sent + "----->>program_" + BaseUrl("program/x/app.exe"));
	// Twelve successes for the twelve requests expected above, lists included.
	EXPECT_EQ(Log.MessagesContaining("----->>>DownSuccess").size(), 12u);
	EXPECT_TRUE(Log.MessagesContaining("----->>>DownError").empty());
}

TEST_F(FProgramPhaseTest, SameVersionFetchesOnlyTheMissingFiles)
{
	StageServerPackage("1.0.3", FiveFiles);
	StageStoredPackage("1.0.3", FiveFiles);
	// Installs entries 0, 2 and 4, which leaves core.dll and two.pak missing.
	for (int Index : {0, 2, 4})
	{
		FTestProject::WriteFile(Installed(FiveFiles[Index].SavePath), "installed");
	}
	// On the same-version road the database is not touched, so it must survive without a copy
	// being made.
	FTestProject::WriteFile(Database("a.db"), "user");

	StartUpdate();

	EXPECT_EQ(RequestedPrograms(), (std::vector<std::string>{"bin/core.dll", "data/two.pak"}));
	// The total counts the missing files, not the five entries of the list.
	EXPECT_EQ(ProgramEvents, (FRows{{2, 1}, {2, 2}}));
	EXPECT_EQ(FTestProject::ReadFile(Installed("Wexmoor/core.dll")), "core");
	EXPECT_EQ(FTestProject::ReadFile(Installed("Wexmoor/Brannoch/Content/two.pak")), "two");
	EXPECT_EQ(FTestProject::ReadFile(Installed("Wexmoor/app.exe")), "installed") << "a present file is not fetched again";
	EXPECT_EQ(FTestProject::ReadFile(Database("a.db")), "user");
	EXPECT_FALSE(FTestProject::Exists(LocalFile("Saved/DataBase")));
	EXPECT_TRUE(Log.MessagesContaining("G_Copy_User_info").empty());
	EXPECT_EQ(GI->Corv_Version_Num.ToStdString(), "1.0.3");
	EXPECT_TRUE(GI->Down_Load_program_isok);
}

// Nothing is missing, so the queue stays empty: the phase must end by itself although no file
// download is there to drive it on.
TEST_F(FProgramPhaseTest, SameVersionWithEveryFilePresentGoesStraightOn)
{
	StageServerPackage("1.0.3", FiveFiles);
	StageStoredPackage("1.0.3", FiveFiles);
	for (const FProgramFile& File : FiveFiles)
	{
		FTestProject::WriteFile(Installed(File.SavePath), "installed");
	}
	StartGameInstance();
	GI->G_Down_Load_program();
	RunChain();

	ASSERT_GE(Requested().size(), 2u);
	EXPECT_EQ(Requested()[0], "json/package_down.json");
	EXPECT_EQ(Requested()[1], "json/DownLoadInfos.json") << "the necessary-asset phase follows at once";
	EXPECT_TRUE(ProgramEvents.empty());
	EXPECT_TRUE(GI->Down_Load_program_isok);
}

TEST_F(FProgramPhaseTest, SameVersionQueuesTheEntriesNotFoundBelowTheirFoldersInListOrder)
{
	const std::vector<FProgramFile> Files = {
		{"launcher.exe", "Wexmoor/Brannoch.exe", "x"},           // present
		{"deep.pak", "Wexmoor/deep.pak", "x"},                   // present deep in the asset tree below
		{"evil.exe", "../../evil.exe", "x"},                     // refused: never looked for
		{"gone.dll", "Wexmoor/bin/gone.dll", "x"},               // missing
		{"core.dll", "Wexmoor/bin/CORE.dll", "x"},               // present as core.dll
		{"gone.dll", "Wexmoor/bin/gone.dll", "x"},               // the same again
		{"up.dll", "Wexmoor/bin/sub/up.dll", "x"},               // missing: up.dll lies above sub/
		{"evil.exe", "../../evil.exe", "x"},                     // refused again
		{"any.pak", "Wexmoor\\Brannoch\\*.pak", "x"},           // a wildcard, present
		{"sibling.dll", "Wexmoor/lib/core.dll", "x"},            // missing: core.dll lies in the sibling bin/
		{"sub.dll", "Wexmoor/bin/sub/s.dll", "x"},               // present
	};
	StageServerPackage("1.0.3", Files);
	StageStoredPackage("1.0.3", Files);
	for (const char* Present : {"Wexmoor/Brannoch.exe", "Wexmoor/Brannoch/Content/a/b/c/deep.pak", "Wexmoor/bin/core.dll",
			 "Wexmoor/bin/up.dll", "Wexmoor/bin/sub/s.dll"})
	{
		FTestProject::WriteFile(Installed(Present), "installed");
	}
	// Stands where the refused path leads. If the search followed that path, the entry would count
	// as present and vanish from the queue.
	FTestProject::WriteFile(LocalFile("evil.exe"), "a file where the refused entry points");

	StartUpdate();

	const std::string Sent = "ABackStage_Down_Asset::DownLoadResources Corv:";
	const std::string Refused = Sent + "----->>>DownError";
	std::vector<std::string> Queue;
	for (const std::string& Line : Log.MessagesContaining(Sent))
	{
		// Rebuilds the queue order from the log, because a refused entry sends no request and
		// shows only as an error line. The prefix matches "program_json_" too, so the list
		// download comes first.
		if (Line == Refused || Line.rfind(Sent + "----->>program_", 0) == 0)
		{
			Queue.push_back(Line);
		}
	}
	EXPECT_EQ(Queue, (std::vector<std::string>{Sent + "----->>program_json_" + BaseUrl("json/package_down.json"), Refused,
						 Sent + "----->>program_" + BaseUrl("program/gone.dll"), Sent + "----->>program_" + BaseUrl("program/gone.dll"),
						 Sent + "----->>program_" + BaseUrl("program/up.dll"), Refused,
						 Sent + "----->>program_" + BaseUrl("program/sibling.dll")}));
	// The refused entries are counted in the total of six and raise their events like the others.
	EXPECT_EQ(ProgramEvents, (FRows{{6, 1}, {6, 2}, {6, 3}, {6, 4}, {6, 5}, {6, 6}}));
}

TEST_F(FProgramPhaseTest, VersionsDecideTheRoad)
{
	struct FCase
	{
		const char* Stored;
		const char* Listed;
		bool bSame;
	};
	// The comparison ignores case ("1.0.3a" equals "1.0.3A") but not a trailing space. An empty
	// version equals nothing, not even another empty one, so the package is then replaced.
	const FCase Cases[] = {
		{"1.0.3", "1.0.3", true},
		{"1.0.3a", "1.0.3A", true},
		{"1.0.3", "1.0.4", false},
		{"1.0.3", "1.0.3 ", false},
		{"", "", false},
		{"", "1.0.3", false},
		{"1.0.3", "", false},
	};
	const std::vector<FProgramFile> Files = {{"app.exe", "Wexmoor/app.exe", "new app"}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(std::string("stored '") + Case.Stored + "', listed '" + Case.Listed + "'");
		// Each case starts from the same install. What the previous case installed would otherwise
		// decide which files are missing.
		std::filesystem::remove_all(Installed(""));
		FTestProject::WriteFile(Installed("Wexmoor/app.exe"), "old app");
		// This file is in no list, so a fetch cannot replace or remove it; only clearing the
		// install root makes it disappear.
		FTestProject::WriteFile(Installed("Wexmoor/stale.dll"), "from the old package");
		StageStoredPackage(Case.Stored, Files);
		StageServerPackage(Case.Listed, Files);
		Server.ClearRequests();
		ProgramEvents.clear();
		delete World;
		delete GI;
		StartUpdate();

		EXPECT_EQ(FTestProject::Exists(Installed("Wexmoor/stale.dll")), Case.bSame) << "a new version clears the install root";
		EXPECT_EQ(FTestProject::ReadFile(Installed("Wexmoor/app.exe")), Case.bSame ? "old app" : "new app");
		EXPECT_EQ(ProgramEvents, (Case.bSame ? FRows{} : FRows{{1, 1}}));
		// On the same road the stored spelling stays, so "1.0.3a" is expected even when the server
		// lists "1.0.3A".
		EXPECT_EQ(GI->Corv_Version_Num.ToStdString(), Case.bSame ? Case.Stored : Case.Listed);
	}
}

TEST_F(FProgramPhaseTest, ReinstallCarriesTheUserDatabaseAcross)
{
	StageStoredPackage("1.0", {{"app.exe", "Wexmoor/app.exe", ""}});
	FTestProject::WriteFile(Installed("Wexmoor/app.exe"), "old app");
	FTestProject::WriteFile(Database("a.db"), "A");
	// Lies in a subfolder to show what the copy does with folders: it comes back directly in the
	// database folder.
	FTestProject::WriteFile(Database("logs/b.txt"), "B");
	// The package ships its own a.db, so the test can tell whether the user's file or the packaged
	// one is there at the end.
	StageServerPackage("2.0", {{"app.exe", "Wexmoor/app.exe", "new app"},
								  {"db/a.db", "Wexmoor/Brannoch/Saved/Config/DataBase/a.db", "packaged a.db"}});

	StartUpdate();

	EXPECT_EQ(FTestProject::ReadFile(Installed("Wexmoor/app.exe")), "new app");
	EXPECT_EQ(FTestProject::ReadFile(Database("a.db")), "A") << "the saved file replaces the packaged one";
	EXPECT_EQ(FTestProject::ReadFile(Database("b.txt")), "B") << "restored flat";
	EXPECT_FALSE(FTestProject::Exists(Database("logs")));
	EXPECT_FALSE(FTestProject::Exists(LocalFile("Saved/DataBase")));
	// Two package files; the user's files, carried over by copy and move, are not counted.
	EXPECT_EQ(ProgramEvents.front(), (std::vector<int32>{2, 1}));

	// The copy comes before the package's files are requested, the move after them.
	const std::vector<std::string> Messages = Log.Messages();
	// Gives the index of the first message with the fragment. For a fragment that is not found it
	// gives the number of messages, one past the last index.
	auto Position = [&Messages](const std::string& Fragment) {
		return std::find_if(Messages.begin(), Messages.end(),
				   [&Fragment](const std::string& Message) { return Message.find(Fragment) != std::string::npos; }) -
			Messages.begin();
	};
	const std::string Copied = "Ucorv_GameInstance::G_Copy_User_info Corv:----->>>Copy----->>>true";
	const std::string Moved = "Ucorv_GameInstance::G_Move_User_info Corv:----->>>Move----->>>true";
	// One line for a.db and one for logs/b.txt, in each direction.
	EXPECT_EQ(Log.MessagesContaining("G_Copy_User_info"), (std::vector<std::string>{Copied, Copied}));
	EXPECT_EQ(Log.MessagesContaining("G_Move_User_info"), (std::vector<std::string>{Moved, Moved}));
	EXPECT_LT(Position("G_Copy_User_info"), Position("----->>program_" + BaseUrl("program/app.exe")));
	// db/a.db is the last package file. Were the user's files moved back before it arrived, the
	// packaged a.db would overwrite the user's.
	EXPECT_GT(Position("G_Move_User_info"), Position("----->>program_" + BaseUrl("program/db/a.db")));
}

// Makes the middle one of three files fail in five ways and expects the same outcome: nothing
// saved, the file counted, the next one fetched.
TEST_F(FProgramPhaseTest, FailedProgramFileCountsAsHandledAndTheChainGoesOn)
{
	struct FCase
	{
		const char* Name;
		PathScript Script;
	};
	// 204 and 206 belong to the success range of HTTP but bring no complete file, so they must
	// count as failures. The last case breaks off after 2 of the 4 bytes of "core".
	const FCase Cases[] = {
		{"404", PathScript::Reply(404, "no such key")},
		{"204", PathScript::Reply(204)},
		{"206", PathScript::Reply(206, "co")},
		{"dropped connection", PathScript::DropConnection()},
		{"truncated body", PathScript::TruncatedBody("core", 2)},
	};
	const std::vector<FProgramFile> Files = {{"app.exe", "Wexmoor/app.exe", "app"}, {"core.dll", "Wexmoor/core.dll", "core"},
		{"last.dll", "Wexmoor/last.dll", "last"}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		std::filesystem::remove_all(Installed(""));
		// Removes the stored list as well. With the list of the previous case in place, the same
		// version would be found and the run would take the other road.
		std::filesystem::remove_all(LocalFile("Saved/Config"));
		StageServerPackage("1.0", Files);
		Server.ClearScripts();
		Server.ClearRequests();
		Server.Script(BucketPath("program/core.dll"), Case.Script);
		ProgramEvents.clear();
		FlagsAtProgramEvents.clear();
		Log.Clear();
		delete World;
		delete GI;
		StartUpdate();

		EXPECT_EQ(FTestProject::ReadFile(Installed("Wexmoor/app.exe")), "app");
		EXPECT_FALSE(FTestProject::Exists(Installed("Wexmoor/core.dll")));
		EXPECT_EQ(FTestProject::ReadFile(Installed("Wexmoor/last.dll")), "last");
		EXPECT_EQ(ProgramEvents, (FRows{{3, 1}, {3, 2}, {3, 3}}));
		// The flag is up for the failed file and down again for the next: a later success clears
		// it.
		EXPECT_EQ(FlagsAtProgramEvents, (std::vector<FFlags>{{false, false}, {true, false}, {false, false}}));
		// The file after the failure is asked for once, so the failure neither skips nor repeats
		// it.
		EXPECT_EQ(Server.RequestCount(BucketPath("program/last.dll")), 1u);
		// The install root in the fragment limits the match to files saved there; the lists of the
		// later phases, which the server does not have, fail as well.
		EXPECT_EQ(Log.MessagesContaining("----->>>DownError----->>>" + Installed("")),
			std::vector<std::string>{"ABackStage_Down_Asset::OnRequestCompletes Corv:----->>>DownError----->>>" +
				Installed("Wexmoor/core.dll")});
		EXPECT_TRUE(GI->Down_Load_program_isok);
		EXPECT_TRUE(GI->Down_Load_Asset_isok) << "the later phases ran";
	}
}

TEST_F(FProgramPhaseTest, FailedListDownloadUsesTheStoredList)
{
	StageStoredPackage("1.0", FiveFiles);
	// The server's package is 2.0 but its list cannot be fetched, so this version must have no
	// effect on the run.
	StageServerPackage("2.0", FiveFiles);
	// Installs the first four entries and leaves only Brannoch.exe missing.
	for (int Index : {0, 1, 2, 3})
	{
		FTestProject::WriteFile(Installed(FiveFiles[Index].SavePath), "installed");
	}
	Server.Script(BucketPath("json/package_down.json"), PathScript::Reply(404));
	StartUpdate();

	EXPECT_EQ(RequestedPrograms(), std::vector<std::string>{"Brannoch.exe"}) << "the same-version road of the stored list";
	EXPECT_EQ(FTestProject::ReadFile(Installed("Wexmoor/Brannoch.exe")), "launcher");
	EXPECT_EQ(FTestProject::ReadFile(Installed("Wexmoor/app.exe")), "installed");
	EXPECT_EQ(FlagsAtProgramEvents, (std::vector<FFlags>{{false, false}}));
	EXPECT_EQ(GI->Corv_Version_Num.ToStdString(), "1.0");
}

// Clearing the install root cannot be undone, so a list without usable content must not trigger
// it. The cases cover answers with status 200 that are no package list, and failures with no
// stored list to fall back on.
TEST_F(FProgramPhaseTest, ListThatSaysNothingNeverClearsTheInstallRoot)
{
	struct FCase
	{
		const char* Name;
		bool bStoredList;
		PathScript Script;
	};
	const FCase Cases[] = {
		{"error page with status 200", true, PathScript::Reply(200, "<html>Service Unavailable</html>")},
		{"empty body with status 200", true, PathScript::Reply(200, "")},
		{"a JSON array", true, PathScript::Reply(200, "[1,2]")},
		{"an object without version or entries", true, PathScript::Reply(200, R"({"List":[]})")},
		{"404 and no stored list", false, PathScript::Reply(404)},
		{"dropped connection and no stored list", false, PathScript::DropConnection()},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// Removes the stored list along with the install, so that bStoredList alone decides
		// whether one exists.
		std::filesystem::remove_all(LocalFile("Saved"));
		FTestProject::WriteFile(Installed("Wexmoor/app.exe"), "installed");
		FTestProject::WriteFile(Database("a.db"), "user");
		if (Case.bStoredList)
		{
			StageStoredPackage("1.0", {{"app.exe", "Wexmoor/app.exe", ""}});
		}
		Server.ClearScripts();
		Server.ClearRequests();
		Server.Script(BucketPath("json/package_down.json"), Case.Script);
		ProgramEvents.clear();
		delete World;
		delete GI;
		StartUpdate();

		EXPECT_EQ(FTestProject::ReadFile(Installed("Wexmoor/app.exe")), "installed");
		EXPECT_EQ(FTestProject::ReadFile(Database("a.db")), "user");
		EXPECT_TRUE(RequestedPrograms().empty());
		EXPECT_TRUE(ProgramEvents.empty());
		// A replacement begins with copying the user database out, so the missing log line shows
		// that none was begun.
		EXPECT_TRUE(Log.MessagesContaining("G_Copy_User_info").empty());
		EXPECT_TRUE(GI->Down_Load_program_isok) << "the phase ends as when nothing is missing";
		// An answer that says nothing must not blank the version: with a stored 1.0 the game
		// instance still reports 1.0.
		EXPECT_EQ(GI->Corv_Version_Num.ToStdString(), Case.bStoredList ? "1.0" : "") << "the stored version stays";
		const std::vector<std::string> Paths = Requested();
		EXPECT_NE(std::find(Paths.begin(), Paths.end(), "json/DownLoadInfos.json"), Paths.end())
			<< "the necessary-asset phase follows";
	}
}

TEST_F(FProgramPhaseTest, RefusedFreeSpaceCheckFailsEveryDownloadAndTheChainGoesOn)
{
	StageStoredPackage("1.0", {{"app.exe", "Wexmoor/app.exe", ""}});
	StageServerPackage("1.0", {{"app.exe", "Wexmoor/app.exe", "app"}});
	// Reports a disk of 1 TiB with 199 MiB free. The query itself succeeds, so it is the reported
	// amount that makes the downloads fail, not a failed query.
	FPlatformMisc::OverrideDiskSpaceQuery([](const FString&, uint64& OutTotal, uint64& OutFree) {
		OutTotal = uint64(1) << 40;
		OutFree = 199 * 1024 * 1024;
		return true;
	});
	StartUpdate();

	// The check comes before sending and covers the lists too, so not even the package list is
	// asked for.
	EXPECT_TRUE(Server.RequestedPaths().empty()) << "nothing is sent";
	EXPECT_FALSE(FTestProject::Exists(Installed("Wexmoor/app.exe")));
	EXPECT_EQ(ProgramEvents, (FRows{{1, 1}})) << "the stored list's missing file was queued and counted";
	EXPECT_EQ(FlagsAtProgramEvents, (std::vector<FFlags>{{false, true}}));
	EXPECT_TRUE(GI->Down_space_no_enough);
	// Lack of space has a flag of its own; the flag for failed transfers stays false, so the user
	// interface can tell the two apart.
	EXPECT_FALSE(GI->Down_timer_out);
	EXPECT_TRUE(GI->Down_Load_Asset_isok);
}

TEST_F(FProgramPhaseTest, EmptySavePathInTheQueueFailsAndTheNextFileFollows)
{
	ServerFile("program/a.bin", "A");
	ServerFile("program/b.bin", "B");
	StartGameInstance();
	// The user interface may write both queues.
	GI->DownLoadUrl = {FString(BaseUrl("program/a.bin")), FString(BaseUrl("program/b.bin"))};
	// The two queues belong together by index: the empty path is that of a.bin, the second that of
	// b.bin.
	GI->Downsavepath = {FString(), FString(Installed("b.bin"))};
	// The phase start normally sets the counters. This test enters at the next-file step and has
	// to set them itself.
	GI->Down_Load_Num = 2;
	GI->Down_Load_current_Num = 0;
	GI->G_Down_Load_program_Http();
	RunChain();

	EXPECT_EQ(RequestedPrograms(), std::vector<std::string>{"b.bin"});
	EXPECT_EQ(FTestProject::ReadFile(Installed("b.bin")), "B");
	EXPECT_EQ(ProgramEvents, (FRows{{2, 1}, {2, 2}}));
	// The first flag goes up for a.bin and down again once b.bin has arrived.
	EXPECT_EQ(FlagsAtProgramEvents, (std::vector<FFlags>{{true, false}, {false, false}}));
	EXPECT_EQ(Log.MessagesContaining("DownLoadResources Corv:----->>>DownError").size(), 1u);
	EXPECT_TRUE(GI->Down_Load_program_isok);
}

TEST_F(FProgramPhaseTest, NoDownloaderAtTheEntryMeansNoUpdate)
{
	StageStoredPackage("1.0.7", FiveFiles);
	StartGameInstance();
	// Both flags are set beforehand to show which of them a start resets: the phase-ended flag
	// falls, the failure flag stays.
	GI->Down_Load_program_isok = true;
	GI->Down_timer_out = true;
	// Refuses the very first downloader, the one for the package list, so only what the entry does
	// before that can be seen.
	World->SetRefuseActorSpawnsForTesting(true);
	GI->G_Down_Load_program();
	RunChain();

	EXPECT_TRUE(Server.RequestedPaths().empty());
	// The counters stood at -1 after construction; 0 shows that the start reset them even though
	// no update followed.
	EXPECT_EQ(GI->Down_Load_Num, 0);
	EXPECT_EQ(GI->Down_Load_current_Num, 0);
	EXPECT_EQ(GI->Down_Load_Company, 0);
	EXPECT_EQ(GI->Down_Load_current_Company, 0);
	EXPECT_FALSE(GI->Down_Load_program_isok || GI->Down_start);
	EXPECT_TRUE(GI->Down_timer_out) << "the failure flags keep their values";
	EXPECT_EQ(GI->Corv_Version_Num.ToStdString(), "1.0.7");
	EXPECT_TRUE(ProgramEvents.empty());
}

TEST_F(FProgramPhaseTest, NoDownloaderForAFileStopsTheChain)
{
	const std::vector<FProgramFile> Files = {{"a.bin", "a.bin", "A"}, {"b.bin", "b.bin", "B"}, {"c.bin", "c.bin", "C"},
		{"d.bin", "d.bin", "D"}};
	StageServerPackage("1.0", Files);
	StartGameInstance();
	UWorld* TheWorld = World;
	// The hook runs when the request for b.bin goes out. That download still finishes, but the
	// spawn for c.bin that follows it is refused.
	FHttpModule::Get().SetRequestSentHook([TheWorld](const IHttpRequest& Request) {
		if (Request.GetURL().EndsWith(TEXT("program/b.bin")))
		{
			TheWorld->SetRefuseActorSpawnsForTesting(true);
		}
	});
	GI->G_Down_Load_program();
	RunChain();

	EXPECT_EQ(RequestedPrograms(), (std::vector<std::string>{"a.bin", "b.bin"}));
	// a.bin and b.bin were handled out of four; c.bin got no downloader and raises no event.
	EXPECT_EQ(ProgramEvents, (FRows{{4, 1}, {4, 2}}));
	// c.bin was taken off before its spawn was refused, so d.bin alone remains. The assertion
	// guards the indexed accesses below.
	ASSERT_EQ(GI->DownLoadUrl.Num(), 1) << "the refused file left the queue, the rest stays";
	EXPECT_EQ(GI->DownLoadUrl[0].ToStdString(), BaseUrl("program/d.bin"));
	EXPECT_EQ(GI->Downsavepath[0].ToStdString(), Installed("d.bin"));
	EXPECT_TRUE(GI->Down_start);
	EXPECT_FALSE(GI->Down_Load_program_isok);
	// Three requests: the package list, a.bin and b.bin.
	EXPECT_EQ(Requested().size(), 3u) << "the necessary-asset phase never starts";
}

// Four kinds of save path: one that climbs out of the install root is refused, an ordinary one is
// used, an absolute one is placed below the root, and backslashes are taken as folder separators.
TEST_F(FProgramPhaseTest, UnsafeSavePathsFailLikeAnyDownloadAndAreNeverSent)
{
	StageServerPackage("1.0", {{"evil.exe", "../../evil.exe", "evil"}, {"app.exe", "Wexmoor/app.exe", "app"},
								  {"abs.exe", "/tmp/corv-abs.exe", "kept below the install root"},
								  {"back.exe", "Wexmoor\\bin\\back.exe", "back"}});
	StartUpdate();

	EXPECT_EQ(RequestedPrograms(), (std::vector<std::string>{"app.exe", "abs.exe", "back.exe"}));
	EXPECT_EQ(ProgramEvents, (FRows{{4, 1}, {4, 2}, {4, 3}, {4, 4}})) << "the refused entry is counted";
	// The refused entry comes first and sets the flag; the three downloads after it leave it
	// cleared.
	EXPECT_EQ(FlagsAtProgramEvents, (std::vector<FFlags>{{true, false}, {false, false}, {false, false}, {false, false}}));
	EXPECT_FALSE(FTestProject::Exists(LocalFile("evil.exe")));
	EXPECT_FALSE(FTestProject::Exists("/tmp/corv-abs.exe"));
	EXPECT_EQ(FTestProject::ReadFile(Installed("tmp/corv-abs.exe")), "kept below the install root");
	EXPECT_EQ(FTestProject::ReadFile(Installed("Wexmoor/bin/back.exe")), "back");
	// Names the URL part and the save path of the refused entry. The other three must not be
	// logged as unsafe.
	EXPECT_EQ(Log.MessagesContaining("----->>>UnsafeSavePath----->>>"),
		std::vector<std::string>{
			"Ucorv_GameInstance::G_Down_Load_program_refresh Corv:----->>>UnsafeSavePath----->>>evil.exe----->>>../../evil.exe"});
	EXPECT_EQ(Log.MessagesContaining("DownLoadResources Corv:----->>>DownError"),
		std::vector<std::string>{"ABackStage_Down_Asset::DownLoadResources Corv:----->>>DownError"});

	// The next run: the same version, the files present where they were written. The refused entry is
	// never looked for (a file of its name where it points is not taken as present) and fails again.
	FTestProject::WriteFile(LocalFile("evil.exe"), "a file outside the install root");
	Server.ClearRequests();
	ProgramEvents.clear();
	FlagsAtProgramEvents.clear();
	delete World;
	delete GI;
	StartUpdate();
	EXPECT_TRUE(RequestedPrograms().empty());
	// The other three files are found on disk, including tmp/corv-abs.exe below the install root,
	// so the queue holds the refused entry alone.
	EXPECT_EQ(ProgramEvents, (FRows{{1, 1}}));
	EXPECT_EQ(FlagsAtProgramEvents, (std::vector<FFlags>{{true, false}}));
}

TEST_F(FProgramPhaseTest, NewVersionWhoseEveryEntryIsRefusedKeepsTheInstall)
{
	StageStoredPackage("1.0", {{"app.exe", "Wexmoor/app.exe", ""}});
	FTestProject::WriteFile(Installed("Wexmoor/app.exe"), "installed");
	FTestProject::WriteFile(Database("a.db"), "user");
	// One path climbs and the other names a drive, so the new version offers no file that could be
	// installed.
	StageServerPackage("2.0", {{"a.exe", "../a.exe", "evil"}, {"b.exe", "C:/b.exe", "evil"}});
	StartUpdate();

	// Clearing the root here would leave an empty install with nothing to put in it, so the old
	// package has to stay.
	EXPECT_EQ(FTestProject::ReadFile(Installed("Wexmoor/app.exe")), "installed");
	EXPECT_EQ(FTestProject::ReadFile(Database("a.db")), "user");
	EXPECT_TRUE(Log.MessagesContaining("G_Copy_User_info").empty());
	EXPECT_TRUE(RequestedPrograms().empty());
	EXPECT_EQ(ProgramEvents, (FRows{{2, 1}, {2, 2}})) << "both entries fail as downloads";
	EXPECT_EQ(FlagsAtProgramEvents, (std::vector<FFlags>{{true, false}, {true, false}}));
	EXPECT_EQ(GI->Corv_Version_Num.ToStdString(), "1.0") << "the install still holds 1.0";

	delete World;
	delete GI;
	// Reads the version from disk as a restarted launcher would, which shows that the kept version
	// is not just a value in memory.
	StartGameInstance();
	EXPECT_EQ(GI->Corv_Version_Num.ToStdString(), "1.0") << "so a later start reads 1.0, whatever the stored list says";
}

TEST_F(FProgramPhaseTest, ReplacementThatCannotSaveTheUserDatabaseOrMarkItselfWaitsAndFails)
{
	// Either way a plain file or a folder stands where the update must write.
	struct FCase
	{
		const char* What;
		// Path below the project folder where the obstacle is put.
		std::string InTheWay;
		// True puts a folder where a file must be written, false a plain file where a folder must
		// be created. Either makes the write fail without changing any permissions.
		bool bFolder;
		// The log lines of the copy-out. With the marker blocked the copy itself still succeeds,
		// hence the single "true" line.
		std::vector<std::string> CopyLines;
		std::string KeepLine;
	};
	const std::string Label = "Ucorv_GameInstance::";
	const std::string CopyLine = Label + "G_Copy_User_info Corv:----->>>Copy----->>>";
	const FCase Cases[] = {
		{"the copy-out cannot be made", "Saved/DataBase.new", false,
			{CopyLine + "false", Label + "G_Copy_User_info Corv:----->>>NotCopied----->>>" + Database("a.db")},
			"UserDataBaseNotSaved"},
		{"the marker cannot be written", "Saved/corvessa.update", true, {CopyLine + "true"}, "UpdateMarkerNotWritten"},
	};
	// Each round runs twice: first with the obstacle, where the replacement must give way and
	// report it, then without, where it must go through.
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		std::filesystem::remove_all(LocalFile("Saved"));
		Log.Clear();
		Server.ClearRequests();
		delete World;
		delete GI;
		StageStoredPackage("1.0", {{"app.exe", "Wexmoor/app.exe", ""}});
		FTestProject::WriteFile(Installed("Wexmoor/app.exe"), "old app");
		// In neither package list, so its presence shows whether the install root was cleared.
		FTestProject::WriteFile(Installed("Wexmoor/keep.dll"), "old");
		FTestProject::WriteFile(Database("a.db"), "user");
		if (Case.bFolder)
		{
			std::filesystem::create_directories(LocalFile(Case.InTheWay));
		}
		else
		{
			FTestProject::WriteFile(LocalFile(Case.InTheWay), "in the way");
		}
		StageServerPackage("2.0", {{"app.exe", "Wexmoor/app.exe", "new app"}});
		StartUpdate();

		EXPECT_EQ(FTestProject::ReadFile(Database("a.db")), "user");
		EXPECT_EQ(FTestProject::ReadFile(Installed("Wexmoor/keep.dll")), "old") << "the install root was not cleared";
		EXPECT_EQ(FTestProject::ReadFile(Installed("Wexmoor/app.exe")), "old app") << "nor the new package fetched";
		EXPECT_TRUE(RequestedPrograms().empty());
		EXPECT_EQ(Log.MessagesContaining("G_Copy_User_info"), Case.CopyLines);
		EXPECT_EQ(Log.MessagesContaining("KeepInstallRoot"),
			std::vector<std::string>{Label + "G_Down_Load_program_1 Corv:----->>>" + Case.KeepLine +
				"----->>>KeepInstallRoot----->>>" + FPaths::ProjectDir().ToStdString() + "Saved/project/"});
		// Unlike a failed download this sets the install error flag, while the phases themselves
		// still end normally.
		EXPECT_TRUE(GI->Down_install_error);
		EXPECT_TRUE(GI->Down_Load_program_isok && GI->Down_Load_Asset_isok) << "the chain goes on";
		EXPECT_EQ(GI->Corv_Version_Num.ToStdString(), "1.0");
		// A copy left behind would be moved over the database at the next start, although the
		// companion may have written to it since.
		EXPECT_FALSE(FTestProject::Exists(LocalFile("Saved/DataBase"))) << "no copy outranks the live files";
		// The fetched list waits under this name beside the stored one and must go as well when
		// the replacement is given up.
		EXPECT_FALSE(FTestProject::Exists(LocalFile("Saved/Config/Down/package_down.json.new")));

		// The next run, with the way clear, replaces the package.
		std::filesystem::remove_all(LocalFile(Case.InTheWay));
		delete World;
		delete GI;
		// The stored version is still 1.0, so this run sees 2.0 as new again and repeats the
		// replacement.
		StartUpdate();
		EXPECT_EQ(FTestProject::ReadFile(Installed("Wexmoor/app.exe")), "new app");
		EXPECT_FALSE(FTestProject::Exists(Installed("Wexmoor/keep.dll")));
		EXPECT_EQ(FTestProject::ReadFile(Database("a.db")), "user");
		EXPECT_FALSE(GI->Down_install_error);
		EXPECT_EQ(GI->Corv_Version_Num.ToStdString(), "2.0");
	}
}

TEST_F(FProgramPhaseTest, ReplacementCutOffAnywhereIsNeverTakenForTheNewVersion)
{
	struct FCase
	{
		const char* Name;
		bool bCopyBlocked;       // the user database cannot be copied out, so the replacement waits
		// The package list is the first request: 1 stops before any file, 2 after one file, 4
		// after the list and all three files.
		int CutAfterRequests;    // the run ends once this many requests went out (0: it runs to its end)
		const char* FailingFile; // a file the server does not have in the first run
		// Empty means that the install is half replaced and names no version, so the next run
		// replaces it again whatever the server lists.
		const char* StoredAfter; // the stored version the next start reads
	};
	// Once clearing has begun the version is empty until the file queue is done, then 2.0, even if
	// a file failed. A blocked copy-out leaves 1.0, because the install was not touched.
	const FCase Cases[] = {
		{"cut before any file", false, 1, "", ""},
		{"cut after one file", false, 2, "", ""},
		{"cut after two files", false, 3, "", ""},
		{"every file came", false, 4, "", "2.0"},
		{"one file failed", false, 0, "core.dll", "2.0"}, // the same-version road fetches it
		{"copy-out blocked", true, 0, "", "1.0"},
		{"copy-out blocked, cut after the list", true, 1, "", "1.0"},
	};
	const std::vector<FProgramFile> OldFiles = {{"app.exe", "Wexmoor/app.exe", "old app"},
		{"core.dll", "Wexmoor/core.dll", "old core"}, {"data.pak", "Wexmoor/Brannoch/Content/data.pak", "old data"}};
	// The same paths with other contents, so a file left over from 1.0 cannot pass for one of 2.0.
	const std::vector<FProgramFile> NewFiles = {{"app.exe", "Wexmoor/app.exe", "new app"},
		{"core.dll", "Wexmoor/core.dll", "new core"}, {"data.pak", "Wexmoor/Brannoch/Content/data.pak", "new data"}};
	const std::string CopyOutInTheWay = "Saved/DataBase.new";
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		std::filesystem::remove_all(LocalFile("Saved"));
		StageStoredPackage("1.0", OldFiles);
		for (const FProgramFile& File : OldFiles)
		{
			FTestProject::WriteFile(Installed(File.SavePath), File.Content);
		}
		FTestProject::WriteFile(Database("a.db"), "user");
		if (Case.bCopyBlocked)
		{
			FTestProject::WriteFile(LocalFile(CopyOutInTheWay), "in the way");
		}
		StageServerPackage("2.0", NewFiles);
		Server.ClearScripts();
		// The first character is the terminating zero for an empty string, so this asks whether
		// the case names a failing file.
		if (*Case.FailingFile)
		{
			Server.Script(BucketPath(std::string("program/") + Case.FailingFile), PathScript::Reply(404));
		}
		delete World;
		delete GI;
		StartGameInstance();
		if (Case.CutAfterRequests > 0)
		{
			// Needs the running world, so it comes after the start of the game instance and before
			// the update.
			RefuseSpawnsAfterRequests(Case.CutAfterRequests);
		}
		GI->G_Down_Load_program();
		RunChain();
		// Takes the hook away before the second run, which must not be cut short.
		FHttpModule::Get().SetRequestSentHook(nullptr);

		delete World;
		delete GI;
		StartGameInstance();
		// Checked after a restart and before any new update, so the value comes from what the
		// first run left on disk.
		EXPECT_EQ(GI->Corv_Version_Num.ToStdString(), Case.StoredAfter);

		// One run without faults completes the install.
		std::filesystem::remove_all(LocalFile(CopyOutInTheWay));
		// Without this the file scripted with 404 would fail again and the install would stay
		// incomplete.
		Server.ClearScripts();
		GI->G_Down_Load_program();
		RunChain();
		for (const FProgramFile& File : NewFiles)
		{
			EXPECT_EQ(FTestProject::ReadFile(Installed(File.SavePath)), File.Content) << File.SavePath;
		}
		EXPECT_EQ(FTestProject::ReadFile(Database("a.db")), "user");
		EXPECT_EQ(GI->Corv_Version_Num.ToStdString(), "2.0");
		EXPECT_FALSE(GI->Down_install_error);
		EXPECT_FALSE(FTestProject::Exists(LocalFile("Saved/corvessa.update"))) << "the marker goes once the install is whole";
		EXPECT_FALSE(FTestProject::Exists(LocalFile("Saved/DataBase")));
	}
}

TEST_F(FProgramPhaseTest, MarkerOfAnEarlierLauncherHoldingAVersionNamesTheInstalledVersion)
{
	// The state an earlier launcher left when it ended after its list download replaced the stored list and
	// before its replacement began: the list says 2.0, the install and the marker 1.0.
	const std::vector<FProgramFile> Files = {{"app.exe", "Wexmoor/app.exe", "new app"}};
	StageStoredPackage("2.0", Files);
	// The marker holds a version here and takes precedence over the stored list; otherwise the old
	// app.exe would be taken for 2.0 and left in place.
	FTestProject::WriteFile(LocalFile("Saved/corvessa.update"), "1.0");
	FTestProject::WriteFile(Installed("Wexmoor/app.exe"), "old app");
	StageServerPackage("2.0", Files);
	StartGameInstance();
	EXPECT_EQ(GI->Corv_Version_Num.ToStdString(), "1.0");

	GI->G_Down_Load_program();
	RunChain();
	EXPECT_EQ(FTestProject::ReadFile(Installed("Wexmoor/app.exe")), "new app") << "the new version was installed";
	// Were the marker to stay, the next start would still read 1.0 from it.
	EXPECT_FALSE(FTestProject::Exists(LocalFile("Saved/corvessa.update")));

	// A run that finds the same version writes nothing but the list it fetched, over the stored one.
	Server.ClearRequests();
	delete World;
	delete GI;
	StartGameInstance();
	EXPECT_EQ(GI->Corv_Version_Num.ToStdString(), "2.0");
	GI->G_Down_Load_program();
	RunChain();
	// The app.exe is on disk and the versions agree, so no program file is asked for.
	EXPECT_TRUE(RequestedPrograms().empty());
	EXPECT_FALSE(FTestProject::Exists(LocalFile("Saved/corvessa.update")));
	EXPECT_FALSE(FTestProject::Exists(LocalFile("Saved/Config/Down/package_down.json.new")));
}

TEST_F(FProgramPhaseTest, StoredListNamesANewVersionOnlyOnceTheInstallHoldsIt)
{
	const std::vector<FProgramFile> OldFiles = {{"app.exe", "Wexmoor/app.exe", "old app"}};
	StageStoredPackage("1.0", OldFiles);
	FTestProject::WriteFile(Installed("Wexmoor/app.exe"), "old app");
	StageServerPackage("2.0", {{"app.exe", "Wexmoor/app.exe", "new app"}});
	const std::string StoredList = LocalFile("Saved/Config/Down/package_down.json");
	// Kept from before the run, so the snapshots below can be compared with the unchanged list.
	const std::string StoredBefore = FTestProject::ReadFile(StoredList);
	StartGameInstance();
	std::vector<std::string> StoredAtRequests;
	std::vector<bool> MarkerAtRequests;
	// Records the state of the disk at the moment each request goes out, which the final state
	// could not show. The hook refers to local variables by reference, so it is removed further
	// down, before they go out of scope.
	FHttpModule::Get().SetRequestSentHook([&](const IHttpRequest&) {
		StoredAtRequests.push_back(FTestProject::ReadFile(StoredList));
		MarkerAtRequests.push_back(FTestProject::Exists(LocalFile("Saved/corvessa.update")));
	});
	GI->G_Down_Load_program();
	RunChain();
	FHttpModule::Get().SetRequestSentHook(nullptr);

	// Index 0 is the request for the package list and index 1 the one for app.exe; both must exist
	// before they are read.
	ASSERT_GE(StoredAtRequests.size(), 2u);
	EXPECT_EQ(StoredAtRequests[0], StoredBefore) << "the list download writes beside the stored list";
	EXPECT_EQ(StoredAtRequests[1], StoredBefore) << "while the program file comes";
	EXPECT_EQ(MarkerAtRequests[0], false) << "nothing is marked before the install changes";
	EXPECT_EQ(MarkerAtRequests[1], true) << "the replacement stands while the file comes";
	// Only after the file has arrived does the fetched list take the place of the stored one.
	EXPECT_EQ(FTestProject::ReadFile(StoredList), FTestProject::ReadFile(BucketDir() + BucketPath("json/package_down.json")));
	EXPECT_FALSE(FTestProject::Exists(LocalFile("Saved/corvessa.update")));
	EXPECT_FALSE(FTestProject::Exists(LocalFile("Saved/Config/Down/package_down.json.new")));
}

TEST_F(FProgramPhaseTest, QueuesOfUnequalLengthEndEachPhaseAndStayAsTheyAre)
{
	struct FCase
	{
		const char* Phase;
		// Calls the next-file step of the phase directly, past the start that would fill the
		// queues.
		std::function<void(UTestGameInstance&)> NextFile;
		// Reads the flag that the phase sets at its end.
		std::function<bool(const UTestGameInstance&)> Ended;
	};
	const FCase Cases[] = {
		{"program", [](UTestGameInstance& Instance) { Instance.G_Down_Load_program_Http(); },
			[](const UTestGameInstance& Instance) { return Instance.Down_Load_program_isok; }},
		{"necessary assets", [](UTestGameInstance& Instance) { Instance.G_Down_Load_necessary_Asset_Http(); },
			[](const UTestGameInstance& Instance) { return Instance.Down_Load_necessary_Asset_isok; }},
		{"company assets", [](UTestGameInstance& Instance) { Instance.G_Down_Load_Asset_Http(5, Down_Asset, false); },
			[](const UTestGameInstance& Instance) { return Instance.Down_Load_Asset_isok; }},
	};
	// The three phases must treat queues of unequal length alike: as an end, not as work to be
	// done.
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Phase);
		delete World;
		delete GI;
		StartGameInstance();
		// The next phase's start gets no downloader, so nothing after the end touches the queues.
		World->SetRefuseActorSpawnsForTesting(true);
		// The company step is called for company 5, so that company must be in the list of those
		// to fetch.
		GI->save_down_company = {5};
		GI->DownLoadUrl = {FString(BaseUrl("program/a.bin")), FString(BaseUrl("program/b.bin"))};
		// One path for two URLs. Index 0 would still form a pair, yet a.bin must not be fetched
		// either.
		GI->Downsavepath = {FString(Installed("a.bin"))};
		Case.NextFile(*GI);
		RunChain();

		EXPECT_TRUE(Case.Ended(*GI));
		// The lengths are asserted before the elements are read.
		ASSERT_EQ(GI->DownLoadUrl.Num(), 2);
		EXPECT_EQ(GI->DownLoadUrl[1].ToStdString(), BaseUrl("program/b.bin"));
		ASSERT_EQ(GI->Downsavepath.Num(), 1);
		EXPECT_EQ(GI->Downsavepath[0].ToStdString(), Installed("a.bin"));
		EXPECT_TRUE(Server.RequestedPaths().empty());
	}
}

TEST_F(FProgramPhaseTest, VersionWithoutEntriesReplacesThePackageWithNothing)
{
	StageStoredPackage("1.0", {{"app.exe", "Wexmoor/app.exe", ""}});
	FTestProject::WriteFile(Installed("Wexmoor/app.exe"), "old app");
	FTestProject::WriteFile(Database("a.db"), "user");
	// The counterpart to the list that says nothing: the entries are empty here too, but a version
	// is given, so the list counts as a package.
	StageServerPackage("2.0", {});
	StartUpdate();

	EXPECT_FALSE(FTestProject::Exists(Installed("Wexmoor/app.exe"))) << "the install root was cleared";
	EXPECT_EQ(FTestProject::ReadFile(Database("a.db")), "user") << "carried across";
	EXPECT_TRUE(RequestedPrograms().empty());
	EXPECT_TRUE(ProgramEvents.empty());
	// No file download drives the phase to its end here, yet the new version must still be
	// recorded.
	EXPECT_EQ(GI->Corv_Version_Num.ToStdString(), "2.0");
	EXPECT_TRUE(GI->Down_Load_program_isok);
}

TEST_F(FProgramPhaseTest, CopiesOfACopyOutCutOffNeverComeBackOverLiveData)
{
	// What a run leaves when it ends during the copy-out: the list says 2.0, the install and the marker
	// 1.0, a copy made of a.db. Then the companion writes to its database. The next run replaces the
	// package, or finds a list that says nothing and keeps it.
	struct FCase
	{
		const char* Name;
		// What the server answers when asked for the package list.
		PathScript List;
		const char* App;
	};
	// A delay of zero makes the server hand out the staged list as usual, so the first case is a
	// normal replacement; in the second the stored install is kept.
	const FCase Cases[] = {
		{"new version", PathScript::DelayedFile(std::chrono::milliseconds(0)), "new app"},
		{"error page", PathScript::Reply(200, "<html>Service Unavailable</html>"), "old app"},
	};
	const std::vector<FProgramFile> NewFiles = {{"app.exe", "Wexmoor/app.exe", "new app"}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		std::filesystem::remove_all(LocalFile("Saved"));
		StageStoredPackage("2.0", NewFiles);
		FTestProject::WriteFile(LocalFile("Saved/corvessa.update"), "1.0");
		FTestProject::WriteFile(Installed("Wexmoor/app.exe"), "old app");
		// Differs from the live file written in the next statement, so the content at the end
		// shows which of the two won.
		FTestProject::WriteFile(LocalFile("Saved/DataBase/a.db"), "copied before the cut");
		FTestProject::WriteFile(Database("a.db"), "written by the companion afterwards");
		StageServerPackage("2.0", NewFiles);
		Server.ClearScripts();
		// Comes after the scripts are cleared, or it would be removed with them.
		Server.Script(BucketPath("json/package_down.json"), Case.List);
		delete World;
		delete GI;
		StartUpdate();

		EXPECT_EQ(FTestProject::ReadFile(Installed("Wexmoor/app.exe")), Case.App);
		// With the replacement the live file is copied out anew and carried across; with the error
		// page it is left alone. In neither case may the older copy win.
		EXPECT_EQ(FTestProject::ReadFile(Database("a.db")), "written by the companion afterwards");
		EXPECT_FALSE(FTestProject::Exists(LocalFile("Saved/DataBase")));
	}
}

TEST_F(FProgramPhaseTest, UserDatabaseNotBackStaysSavedWithoutAnotherReplacement)
{
	StageStoredPackage("1.0", {{"app.exe", "Wexmoor/app.exe", ""}});
	FTestProject::WriteFile(Installed("Wexmoor/app.exe"), "old app");
	FTestProject::WriteFile(Database("a.db"), "user");
	// The new package puts a folder where a.db must come back, so the move fails and the copy folder holds
	// the only copy of a.db.
	const std::vector<FProgramFile> Two = {{"app.exe", "Wexmoor/app.exe", "new app"},
		{"x", "Wexmoor/Brannoch/Saved/Config/DataBase/a.db/x", "in the way"}};
	StageServerPackage("2.0", Two);
	StartUpdate();
	// The copy folder must outlive the failed move, since deleting it would lose the user's file.
	EXPECT_EQ(FTestProject::ReadFile(LocalFile("Saved/DataBase/a.db")), "user");
	EXPECT_TRUE(GI->Down_install_error) << "a file not back is no success";

	// The install holds 2.0; only the user database waits. A run with 2.0 still offered fetches nothing.
	Server.ClearRequests();
	delete World;
	delete GI;
	StartGameInstance();
	// The package itself is complete, so the version is 2.0. An empty version here would make the
	// next run replace everything again.
	EXPECT_EQ(GI->Corv_Version_Num.ToStdString(), "2.0");
	GI->G_Down_Load_program();
	RunChain();
	EXPECT_TRUE(RequestedPrograms().empty());
	// The run tries to bring a.db back once more and fails again, as the folder is still in the
	// way, so the error is reported again.
	EXPECT_TRUE(GI->Down_install_error);
	EXPECT_EQ(FTestProject::ReadFile(LocalFile("Saved/DataBase/a.db")), "user");

	// The 3.0 package has no entry below a.db. Clearing the root for it removes the folder in the
	// way, and the saved copy can then be moved back.
	StageServerPackage("3.0", {{"app.exe", "Wexmoor/app.exe", "newest app"}});
	delete World;
	delete GI;
	StartUpdate();
	EXPECT_EQ(FTestProject::ReadFile(Installed("Wexmoor/app.exe")), "newest app");
	// The saved copy had to survive this replacement's own copy-out, although the live database
	// held a folder in place of a.db.
	EXPECT_EQ(FTestProject::ReadFile(Database("a.db")), "user") << "the saved copy came back, not a packaged file";
	EXPECT_FALSE(FTestProject::Exists(LocalFile("Saved/DataBase")));
	EXPECT_FALSE(FTestProject::Exists(LocalFile("Saved/corvessa.update")));
	// The flag falls once the database is back, so the earlier failure does not stick.
	EXPECT_FALSE(GI->Down_install_error);
	EXPECT_EQ(GI->Corv_Version_Num.ToStdString(), "3.0");
}
