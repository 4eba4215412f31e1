// The staged launcher against the bucket server: what one run installs, what a rerun fetches, and how
// failures end the run.
#include "StagedLauncherTest.h"

#include "PathScript.h"

#include <algorithm>
#include <set>

namespace
{
using corv::tools::PathScript;

// The lists every run asks for; a run that finds everything current asks for nothing else.
const std::set<std::string> ManifestPaths = {
	"Wexmoor/Windows/json/package_down.json",
	"Wexmoor/Windows/json/DownLoadInfos.json",
	"Wexmoor/Windows/json/DownCompanyInfos.json",
	"Wexmoor/Windows/json/101/DownLoadCompanyInfos.json",
	"Wexmoor/Windows/json/202/DownLoadCompanyInfos.json",
};

// Where the five lists of ManifestPaths end up on disk, in the same order. The company lists go
// below a folder per company ID, since both have the same file name.
const char* const StoredLists[] = {
	"Saved/Config/Down/package_down.json",
	"Saved/Config/Down/DownLoadInfos.json",
	"Saved/Config/Down/DownCompanyInfos.json",
	"Saved/project/Wexmoor/Brannoch/Saved/Config/User/101/DownLoadCompanyInfos.json",
	"Saved/project/Wexmoor/Brannoch/Saved/Config/User/202/DownLoadCompanyInfos.json",
};

bool Contains(const std::string& Text, const std::string& Part)
{
	return Text.find(Part) != std::string::npos;
}

// The summary line of a phase, e.g. "  Company assets   4 of 4 handled, 1 failed (2 of 2 companies)".
std::string SummaryLine(const std::string& Out, const std::string& Label)
{
	// The line break and two spaces tie the match to an indented summary line; a progress line
	// starts with the same label but has no indent, so it is passed over.
	const size_t Start = Out.find("\n  " + Label);
	if (Start == std::string::npos)
	{
		// An empty result makes the caller's Contains check fail, so a missing phase shows up as a
		// failed expectation.
		return {};
	}
	const size_t End = Out.find('\n', Start + 1);
	// Drops the leading line break but keeps the indent: in "x\n  Label a\n" Start is 1 and End is
	// 11, which gives the 9 characters "  Label a". If no line break follows, the rest of the text
	// is returned.
	return Out.substr(Start + 1, End - Start - 1);
}
}

TEST_F(FStagedLauncherTest, FirstRunInstallsEverythingAndSecondRunFetchesNothing)
{
	const FLauncherRun First = Run();
	ASSERT_EQ(First.ExitStatus, 0) << First.Out << First.Err;
	for (const auto& [Installed, FromBucket] : ExpectedInstall())
	{
		ASSERT_TRUE(FTestProject::Exists(ProjectFile(Installed))) << Installed << " was not installed";
		EXPECT_EQ(FTestProject::ReadFile(ProjectFile(Installed)), FTestProject::ReadFile(BucketFile(FromBucket)))
			<< Installed << " differs from " << FromBucket;
	}
	for (const char* List : StoredLists)
	{
		EXPECT_TRUE(FTestProject::Exists(ProjectFile(List))) << List << " was not stored";
	}
	EXPECT_TRUE(Contains(First.Out, "Update finished.")) << First.Out;
	EXPECT_TRUE(Contains(SummaryLine(First.Out, "Program files"), "5 of 5 handled, 0 failed")) << First.Out;
	EXPECT_TRUE(Contains(SummaryLine(First.Out, "Company assets"), "(2 of 2 companies)")) << First.Out;
	EXPECT_FALSE(Contains(First.Out, "\r") || Contains(First.Out, "\x1b[")) << "a pipe gets plain lines";

	// The console belongs to the user interface; the system's lines go to the log file.
	const std::string Log = LogText();
	EXPECT_TRUE(Contains(Log, "LogTemp: JsonReaders:: DownCompanyInfos Is Find")) << Log;
	EXPECT_TRUE(Contains(Log, " Corv:----->>")) << Log;
	EXPECT_TRUE(Contains(Log, "Wexmoor/Windows/program/Wexmoor/Brannoch.exe")) << Log;
	EXPECT_FALSE(Contains(First.Out + First.Err, "LogTemp:"));

	// Forgets the first run's requests; otherwise its file downloads would count against the
	// second run.
	Server.ClearRequests();
	const FLauncherRun Second = Run();
	ASSERT_EQ(Second.ExitStatus, 0) << Second.Out << Second.Err;
	const std::vector<std::string> Requested = Server.RequestedPaths();
	// Compared as sets, so neither the order of the requests nor a repeated one matters, but a
	// missing list or an extra file does.
	EXPECT_EQ(std::set<std::string>(Requested.begin(), Requested.end()), ManifestPaths)
		<< "a rerun with everything current fetches only the lists";
	EXPECT_TRUE(Contains(SummaryLine(Second.Out, "Program files"), "nothing fetched")) << Second.Out;
}

TEST_F(FStagedLauncherTest, AssetThatFailsExitsOneAndTheRestIsInstalled)
{
	const std::string Missing = "Saved/project/Wexmoor/Brannoch/Companies/101/Maps/Quay.map";
	// Only this one asset is refused; its list still names it, so the launcher queues it and meets
	// the failure during the download.
	Server.Script(BucketPath("asset/Companies/101/Maps/Quay.map"), PathScript::Reply(404));

	const FLauncherRun Result = Run();
	EXPECT_EQ(Result.ExitStatus, 1) << Result.Out << Result.Err;
	EXPECT_FALSE(FTestProject::Exists(ProjectFile(Missing)));
	for (const auto& [Installed, FromBucket] : ExpectedInstall())
	{
		if (Installed != Missing)
		{
			EXPECT_TRUE(FTestProject::Exists(ProjectFile(Installed))) << Installed << " was not installed";
		}
	}
	// "Handled" includes failures: all 4 assets were tried, and the 1 that failed is among them.
	EXPECT_TRUE(Contains(SummaryLine(Result.Out, "Company assets"), "4 of 4 handled, 1 failed")) << Result.Out;
	EXPECT_TRUE(Contains(SummaryLine(Result.Out, "Down_timer_out"), "yes"))
		<< "later successes clear the system's flag; the summary still tells" << Result.Out;
}

TEST_F(FStagedLauncherTest, ClosedPortExitsOneAndWorksFromTheStoredLists)
{
	// A complete run against the live server comes first, because the offline run below has only
	// the lists stored by it to work from.
	ASSERT_EQ(Run().ExitStatus, 0);
	std::map<std::string, std::string> Stored;
	for (const char* List : StoredLists)
	{
		// Keeps the bytes from before the offline run, to show later that a failed download
		// neither empties nor replaces a stored list.
		Stored[List] = FTestProject::ReadFile(ProjectFile(List));
	}
	// Files gone from disk are queued again from the stored lists; their downloads then fail.
	const std::string ProgramFile = "Saved/project/Wexmoor/Brannoch/Config/DefaultGame.ini";
	const std::string NecessaryAsset = "Saved/project/Wexmoor/Brannoch/Common/Fonts/Body.fnt";
	std::filesystem::remove(ProjectFile(ProgramFile));
	std::filesystem::remove(ProjectFile(NecessaryAsset));

	const FLauncherRun Result = Run({}, ClosedPort());
	EXPECT_EQ(Result.ExitStatus, 1) << Result.Out << Result.Err;
	// The count is 1 of 1, not 5 of 5: the other program files are still on disk and current, so
	// only the removed one is queued.
	EXPECT_TRUE(Contains(SummaryLine(Result.Out, "Program files"), "1 of 1 handled, 1 failed")) << Result.Out;
	EXPECT_TRUE(Contains(SummaryLine(Result.Out, "Necessary assets"), "1 of 1 handled, 1 failed")) << Result.Out;
	for (const auto& [List, Bytes] : Stored)
	{
		EXPECT_EQ(FTestProject::ReadFile(ProjectFile(List)), Bytes) << List << " changed by a failed download";
	}
	// A company asset that was already installed must outlast a run in which no company list could
	// be fetched.
	EXPECT_TRUE(FTestProject::Exists(ProjectFile("Saved/project/Wexmoor/Brannoch/Companies/202/Maps/Dockyard.map")));
}
