// The asset list comparison over a small companion project tree: which entries of a new list are fetched,
// by the previous list, the versions, the company filter and what is on disk.
#include "Drovik_FunctionBPLibrary.h"
#include "Misc/Paths.h"
#include "TestProject.h"
#include "UObject/FunctionParams.h"
#include "UObject/UObjectGlobals.h"
#include "corv_GameInstance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The defaults let a test name just what it varies: company -1, which no positive filter accepts,
// and version 1.0, so that two plain entries of a name count as unchanged.
FDownLoadPaths Entry(const std::string& Name, const std::string& Folder, int32 Company = -1,
	const std::string& Version = "1.0")
{
	FDownLoadPaths Result;
	Result.SelfName = FString(Name);
	Result.DownPath = FString(Folder);
	Result.Company_ID = Company;
	Result.Asset_version = FString(Version);
	return Result;
}

// Turns each entry into text such as "a.png@tex#5=2", for name, folder, company and version, so
// one comparison covers all four fields and the order, and a failure prints readable entries.
std::vector<std::string> Describe(const TArray<FDownLoadPaths>& Entries)
{
	std::vector<std::string> Described;
	for (const FDownLoadPaths& One : Entries)
	{
		Described.push_back(One.SelfName.ToStdString() + "@" + One.DownPath.ToStdString() + "#" +
			std::to_string(One.Company_ID) + "=" + One.Asset_version.ToStdString());
	}
	return Described;
}

// Gives each test a project folder and a game instance of its own, and calls the comparison
// directly, without server or downloads.
class CompareTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Registers the reflected classes; it has to come before the object is created and before
		// a function is looked up by name.
		ProcessNewlyLoadedUObjects();
		GameInstance = NewObject<Ucorv_GameInstance>();
	}
	// The fixture owns the instance and frees it while the project folder still exists, since
	// members are destroyed after TearDown.
	void TearDown() override { delete GameInstance; }

	// The content does not matter: the comparison asks whether a file is there, not what it holds.
	void OnDisk(const std::string& BelowCompanion) { FTestProject::WriteFile(Companion() + BelowCompanion, "x"); }
	std::string Companion() const { return Project.Path("Saved/project/Wexmoor/Brannoch/"); }

	TArray<FDownLoadPaths> Compare(const TArray<FDownLoadPaths>& Local, const TArray<FDownLoadPaths>& Web, int32 Filter)
	{
		// The result array starts with a leftover entry, so every test that goes through here also
		// shows that old content is cleared and not added to.
		TArray<FDownLoadPaths> Out = {Entry("left over", "from before")};
		GameInstance->G_proofread_Asset_Down_info(Local, Web, Filter, Out);
		return Out;
	}

	FTestProject Project;
	Ucorv_GameInstance* GameInstance = nullptr;
};
}

TEST_F(CompareTest, DecisionTableAndEqualityRules)
{
	OnDisk("tex/a.png");
	OnDisk("tex/ui/deep.png");
	OnDisk("cfg/Mixed.TXT");
	OnDisk("cfg/\xC3\xA9.dat"); // é
	OnDisk("docs/README");

	struct FCase
	{
		const char* What;
		TArray<FDownLoadPaths> Local;
		TArray<FDownLoadPaths> Web;
		int32 Filter;
		std::vector<std::string> Selected; // SelfName@DownPath of the result, in order
	};
	// In the last case, filter 7 drops n.png and b.png of company 9 although both would be
	// fetched. Of company 7, a.png with version 2 is changed, n.png is new, and the second a.png
	// has the old version and is on disk, which leaves two. Where a name stands twice in the
	// previous list, the first entry decides: against versions 1 and 2, a new 2 is a change and a
	// new 1 is not.
	const FCase Cases[] = {
		{"no previous entry: fetched though on disk", {}, {Entry("a.png", "tex")}, -1, {"a.png@tex"}},
		{"same version, on disk: kept", {Entry("a.png", "x")}, {Entry("a.png", "tex")}, -1, {}},
		{"same version, missing on disk: fetched again", {Entry("b.png", "tex")}, {Entry("b.png", "tex")}, -1, {"b.png@tex"}},
		{"changed version: fetched though on disk", {Entry("a.png", "tex", -1, "1.1")}, {Entry("a.png", "tex", -1, "1.2")},
			-1, {"a.png@tex"}},
		{"a lower version is a change", {Entry("a.png", "tex", -1, "2.0")}, {Entry("a.png", "tex", -1, "1.9")}, -1,
			{"a.png@tex"}},
		{"versions are text: other leading zeros differ", {Entry("a.png", "tex", -1, "1.01")},
			{Entry("a.png", "tex", -1, "1.1")}, -1, {"a.png@tex"}},
		{"versions ignore ASCII case", {Entry("a.png", "tex", -1, "1.0-RC")}, {Entry("a.png", "tex", -1, "1.0-rc")}, -1, {}},
		{"two empty versions are equal", {Entry("a.png", "tex", -1, "")}, {Entry("a.png", "tex", -1, "")}, -1, {}},
		{"an empty and a non-empty version differ", {Entry("a.png", "tex", -1, "")}, {Entry("a.png", "tex", -1, "1")}, -1,
			{"a.png@tex"}},
		{"a file in a sub-folder counts as on disk", {Entry("deep.png", "tex")}, {Entry("deep.png", "tex")}, -1, {}},
		{"moved to a folder without the file: fetched", {Entry("a.png", "tex")}, {Entry("a.png", "cfg")}, -1, {"a.png@cfg"}},
		{"a folder that does not exist: not on disk", {Entry("a.png", "tex")}, {Entry("a.png", "none/here")}, -1,
			{"a.png@none/here"}},
		{"names match ignoring ASCII case, in the list and on disk", {Entry("MIXED.txt", "")}, {Entry("mixed.TXT", "cfg")},
			-1, {}},
		{"names differing in a non-ASCII letter's case do not match", {Entry("\xC3\x89.dat", "cfg")}, // É
			{Entry("\xC3\xA9.dat", "cfg")}, -1, {"\xC3\xA9.dat@cfg"}},
		{"the first previous entry of a name wins",
			{Entry("a.png", "tex", -1, "1"), Entry("a.png", "tex", -1, "2")}, {Entry("a.png", "tex", -1, "2"), Entry("a.png", "tex", -1, "1")},
			-1, {"a.png@tex"}},
		{"duplicates in the new list are judged one by one", {Entry("a.png", "tex", -1, "1")},
			{Entry("a.png", "tex", -1, "2"), Entry("b.png", "tex"), Entry("a.png", "tex", -1, "2")}, -1,
			{"a.png@tex", "b.png@tex", "a.png@tex"}},
		{"an empty name matches an empty previous name but is never on disk", {Entry("", "tex")}, {Entry("", "tex")}, -1,
			{"@tex"}},
		{"wildcard names: * and ? match files below the folder", {Entry("*.png", ""), Entry("?.png", ""), Entry("*.jpg", "")},
			{Entry("*.png", "tex"), Entry("?.png", "tex"), Entry("*.jpg", "tex")}, -1, {"*.jpg@tex"}},
		{"wildcard *.* matches a name without a dot, as the find does", {Entry("*.*", "")}, {Entry("*.*", "docs")}, -1, {}},
		{"a name with a folder part never matches a file name", {Entry("ui/deep.png", "")}, {Entry("ui/deep.png", "tex")},
			-1, {"ui/deep.png@tex"}},
		{"an empty new list gives an empty result", {Entry("a.png", "tex")}, {}, -1, {}},
		{"filter 0 acts as no filter", {}, {Entry("a.png", "tex", 4), Entry("b.png", "tex", 9)}, 0, {"a.png@tex", "b.png@tex"}},
		{"a positive filter keeps only its company, new or missing alike",
			{Entry("a.png", "tex"), Entry("b.png", "tex")},
			{Entry("a.png", "tex", 7, "2"), Entry("n.png", "tex", 9), Entry("b.png", "tex", 9), Entry("n.png", "tex", 7),
				Entry("a.png", "tex", 7)},
			7, {"a.png@tex", "n.png@tex"}},
	};
	for (const FCase& Case : Cases)
	{
		std::vector<std::string> Got;
		for (const FDownLoadPaths& Selected : Compare(Case.Local, Case.Web, Case.Filter))
		{
			// Name and folder are enough here; the test after this one checks that the other
			// fields come along.
			Got.push_back(Selected.SelfName.ToStdString() + "@" + Selected.DownPath.ToStdString());
		}
		EXPECT_EQ(Got, Case.Selected) << Case.What;
	}
}

// The previous entry differs in case, folder and version, so any field taken from it would show.
// The folder "tex/" must also keep its slash, as it is passed on unchanged.
TEST_F(CompareTest, SelectedEntriesAreCopiedWholeFromTheNewList)
{
	OnDisk("tex/a.png");
	const TArray<FDownLoadPaths> Out =
		Compare({Entry("A.PNG", "old", 5, "1")}, {Entry("a.png", "tex", 5, "2"), Entry("c.png", "tex/", 5, "1")}, 5);
	EXPECT_EQ(Describe(Out), (std::vector<std::string>{"a.png@tex#5=2", "c.png@tex/#5=1"}));
}

// The previous entry is gone from the new list. That gives nothing to fetch, and the file on disk
// must be left alone.
TEST_F(CompareTest, ComparisonNeverDeletesAFile)
{
	OnDisk("tex/gone.png");
	EXPECT_TRUE(Describe(Compare({Entry("gone.png", "tex")}, {}, -1)).empty());
	EXPECT_TRUE(FTestProject::Exists(Companion() + "tex/gone.png"));
}

TEST_F(CompareTest, EntryThatWouldLandOutsideIsNeverLookedForAndCountsAsMissing)
{
	// Files of those names exist outside the companion folder, where the unsafe folders lead.
	FTestProject::WriteFile(Project.Path("Saved/outside.png"), "x");
	// A sibling folder that differs from the companion folder only in case, so a comparison that
	// ignored case would take it for the inside.
	FTestProject::WriteFile(Project.Path("Saved/project/Wexmoor/brannoch/tex/case.png"), "x");
	OnDisk("tex/inside.png");
	// Three levels up from the companion folder is Saved, where outside.png lies. The third entry
	// also holds "..", but it resolves to tex inside the companion folder, so it is looked up,
	// found and not selected.
	const TArray<FDownLoadPaths> Same = {Entry("outside.png", "../../.."), Entry("case.png", "../brannoch/tex"),
		Entry("inside.png", "tex\\..\\tex")};
	EXPECT_EQ(Describe(Compare(Same, Same, -1)),
		(std::vector<std::string>{"outside.png@../../..#-1=1.0", "case.png@../brannoch/tex#-1=1.0"}))
		<< "unchanged and present outside, yet selected, so the queue reports them as failed";
}

// The comparison answers many entries from one listing of each folder tree; every answer must be the
// one that a search of its own for that entry gives. The reference below searches entry by entry.
TEST_F(CompareTest, SharedListingAnswersAsASearchPerEntry)
{
	const char* const Files[] = {"a/x.png", "a/X2.PNG", "a/b/y.txt", "a/b/c/z.bin", "a/b/c/Q.dat", "d/\xC3\xA9t\xC3\xA9.ogg",
		"d/plain", "e/.hidden", "a/b/\xC3\xA9.png", "f/Makefile"};
	for (const char* File : Files)
	{
		OnDisk(File);
	}
	std::filesystem::create_directory_symlink(Companion() + "a/b", Companion() + "d/link-to-b");
	// The link leads back to a folder above itself, so a listing that followed links without limit
	// would never end.
	std::filesystem::create_directory_symlink(Companion() + "a", Companion() + "a/b/c/up"); // a loop

	// Plain names, other upper and lower case, wildcards, non-ASCII letters, an empty name and one
	// with a folder part: the kinds where a shared listing and a search could part ways.
	const char* const Names[] = {"x.png", "X.PNG", "x2.png", "y.txt", "z.bin", "q.DAT", "plain", ".hidden", "missing",
		"*.png", "*.PNG", "?.png", "??.png", "*", "*.*", "?", "*z*", "\xC3\xA9t\xC3\xA9.ogg", "\xC3\x89T\xC3\x89.ogg",
		"?.png", "\xC3\xA9.png", "?t?.ogg", "b/y.txt", "", "y.txt*", "*.bin?"};
	// Several of these overlap or name the same tree in another way, such as "a" and "a/", or "d"
	// and "a/../d", so one listing's answers are tried from different starting points.
	const char* const Folders[] = {"a", "a/", "a/b", "a/b/c", "d", "e", "", "none", "a/../d", "d/link-to-b", "f"};

	TArray<FDownLoadPaths> Previous;
	TArray<FDownLoadPaths> Web;
	for (const char* Folder : Folders)
	{
		for (const char* Name : Names)
		{
			Web.Add(Entry(Name, Folder));
			// Both lists hold the same entries with the same version, so the disk alone decides
			// what is selected.
			Previous.Add(Entry(Name, Folder));
		}
	}

	TArray<FDownLoadPaths> Expected;
	for (const FDownLoadPaths& One : Web)
	{
		bool bFound = false;
		FString Ignored;
		UDrovik_FunctionBPLibrary::BP_FindsSomething(
			FPaths::ConvertRelativePathToFull(FString(Companion()) + One.DownPath), One.SelfName, bFound, Ignored);
		if (!bFound)
		{
			// Not found means selected, as neither list nor version gives a reason here.
			Expected.Add(One);
		}
	}
	// Together with the next check this makes sure that the reference has both found and missing
	// entries; if all were alike, the final comparison would prove little.
	ASSERT_GT(Expected.Num(), 0);
	ASSERT_LT(Expected.Num(), Web.Num());
	bool bThroughLink = false;
	FString LinkedPath;
	// Settles that the reference search itself goes through folder links, so the comparison is
	// held to that as well.
	UDrovik_FunctionBPLibrary::BP_FindsSomething(FString(Companion() + "d"), TEXT("y.txt"), bThroughLink, LinkedPath);
	ASSERT_EQ(LinkedPath.ToStdString(), Companion() + "d/link-to-b/y.txt") << "the search enters a folder link";
	EXPECT_EQ(Describe(Compare(Previous, Web, -1)), Describe(Expected));
}

// Calls the comparison the way reflection does, with parameters found by name in a buffer, so
// renaming one of them breaks this test even if direct calls still compile.
TEST_F(CompareTest, ReflectionCallsItByNameAndWritesTheResultBack)
{
	OnDisk("tex/a.png");
	UFunction* Function = GameInstance->FindFunction("G_proofread_Asset_Down_info");
	ASSERT_NE(Function, nullptr);
	EXPECT_FALSE(Function->HasAnyFunctionFlags(FUNC_BlueprintCallable));
	EXPECT_TRUE(Function->HasAllFunctionFlags(FUNC_Native | FUNC_HasOutParms));
	FFunctionParams Params(Function);
	Params.Get<TArray<FDownLoadPaths>>("LocalDownInfos") = {Entry("a.png", "tex", 2), Entry("b.png", "tex", 2)};
	Params.Get<TArray<FDownLoadPaths>>("WebDownInfos") = {Entry("a.png", "tex", 2), Entry("b.png", "tex", 2),
		Entry("c.png", "tex", 3)};
	Params.Get<int32>("inputCompanyID") = 2;
	// The old entry must be gone afterwards, which shows that the result is written into the
	// caller's array and replaces its content.
	Params.Get<TArray<FDownLoadPaths>>("OutDownInfos") = {Entry("stale", "x")};
	GameInstance->ProcessEvent(Function, Params.GetData());
	// a.png is unchanged and on disk, c.png belongs to company 3 and fails the filter of 2, and
	// b.png is unchanged but missing, so it alone is selected.
	EXPECT_EQ(Describe(Params.Get<TArray<FDownLoadPaths>>("OutDownInfos")), std::vector<std::string>{"b.png@tex#2=1.0"});
}
