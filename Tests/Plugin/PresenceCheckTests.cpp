/*
 * Tests the check that takes an install path and a list of package entries and gives back the
 * entries whose file isn't there. Missing turns plain pairs into records, runs the check and turns
 * the result back into pairs, so that tests can compare simple lists. A file counts as present
 * when its name is found in the entry's folder or anywhere below it, and the entries left over
 * keep their order and their duplicates. The last test runs many folder layouts twice, entry by
 * entry and all at once, and both ways must agree.
 */
#include "Drovik_FunctionBPLibrary.h"
#include "HAL/TemporaryFileName.h"
#include "TestProject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Library = UDrovik_FunctionBPLibrary;
using FEntry = std::pair<std::string, std::string>;

// The closing slash matters, because the save path is joined straight onto this text.
const char* const InstallRoot = "../../../corvessa/Saved/project/";

// The first text of a pair is the download address, the second the save path below the install
// root.
TArray<FDownload_p_InfoSon> Entries(const std::vector<FEntry>& Pairs)
{
	TArray<FDownload_p_InfoSon> List;
	for (const FEntry& Pair : Pairs)
	{
		FDownload_p_InfoSon& Info = List.Emplace_GetRef();
		Info.Down_Url = FString(Pair.first);
		Info.Down_save_path = FString(Pair.second);
	}
	return List;
}

std::vector<FEntry> Pairs(const TArray<FDownload_p_InfoSon>& List)
{
	std::vector<FEntry> Result;
	for (const FDownload_p_InfoSon& Info : List)
	{
		Result.emplace_back(Info.Down_Url.ToStdString(), Info.Down_save_path.ToStdString());
	}
	return Result;
}

std::vector<FEntry> Missing(const FString& InputPath, const std::vector<FEntry>& Input)
{
	const TArray<FDownload_p_InfoSon> InputList = Entries(Input);
	// Starts with an old entry, so a check that only appended, or returned early without clearing,
	// would be noticed.
	TArray<FDownload_p_InfoSon> Out = Entries({{"stale", "stale"}});
	Library::proofread_Project_Down_info(InputPath, InputList, Out);
	EXPECT_EQ(Pairs(InputList), Input) << "the input list is left as it was";
	return Pairs(Out);
}
}

TEST(PresenceCheckTest, KeepsTheEntriesWhoseFileIsNotFoundByName)
{
	FTestProject Project;
	FTestProject::WriteFile(Project.Path("Saved/project/bin/app.exe"), "x");
	FTestProject::WriteFile(Project.Path("Saved/project/bin/sub/Lib.DLL"), "x");
	FTestProject::WriteFile(Project.Path("Saved/project/data.pak"), "x");

	// An entry is split into folder and name, and the search goes down from that folder. For
	// bin/lib.dll it starts in bin and finds sub/Lib.DLL. For other/data.pak it starts in a folder
	// that doesn't exist, so the data.pak in the root doesn't help.
	const std::vector<FEntry> Input = {
		{"u/app.exe", "bin/app.exe"},         // present
		{"u/lib.dll", "bin/lib.dll"},         // only in a sub-folder, other letter case: present
		{"u/gone.exe", "bin/gone.exe"},       // missing
		{"u/gone.exe", "bin/gone.exe"},       // the same again: both kept
		{"u/folder", "bin/"},                 // empty name matches nothing
		{"u/backslash", "bin\\"},             // also after a backslash
		{"u/data.pak", "data.pak"},           // present in the install root itself
		{"u/any.exe", "bin/*.exe"},           // the name is a wildcard
		{"u/else.pak", "other/data.pak"},     // its own folder is missing
	};
	const std::vector<FEntry> Expected = {
		{"u/gone.exe", "bin/gone.exe"},
		{"u/gone.exe", "bin/gone.exe"},
		{"u/folder", "bin/"},
		{"u/backslash", "bin\\"},
		{"u/else.pak", "other/data.pak"},
	};
	EXPECT_EQ(Missing(InstallRoot, Input), Expected);
	EXPECT_EQ(Missing(FString(Project.Path("Saved/project/")), Input), Expected) << "a full path names the same files";
}

TEST(PresenceCheckTest, MissingInstallFolderReturnsEveryEntryInOrder)
{
	FTestProject Project;
	// No file is written under the install root here. The entries are out of alphabetical order on
	// purpose, so a sorted result would fail.
	const std::vector<FEntry> Input = {{"c", "z/c.bin"}, {"a", "a.bin"}, {"b", "y/b.bin"}};
	EXPECT_EQ(Missing(InstallRoot, Input), Input);
	EXPECT_TRUE(Missing(InstallRoot, {}).empty()) << "an empty input empties the output";
}

TEST(PresenceCheckTest, InstallPathWithoutClosingSlashRunsIntoTheSavePath)
{
	FTestProject Project;
	FTestProject::WriteFile(Project.Path("Saved/project/bin/app.exe"), "x");
	const std::vector<FEntry> Input = {{"u", "bin/app.exe"}};
	// Joined without a slash, "Saved/project" and "bin/app.exe" give "Saved/projectbin/app.exe",
	// so the file in Saved/project/bin isn't seen.
	EXPECT_EQ(Missing("../../../corvessa/Saved/project", Input), Input) << "looked for under Saved/projectbin/";

	// With a file at exactly that joined place the entry counts as present, which shows where the
	// search really looked.
	FTestProject::WriteFile(Project.Path("Saved/projectbin/app.exe"), "x");
	EXPECT_TRUE(Missing("../../../corvessa/Saved/project", Input).empty());
}

TEST(PresenceCheckTest, LeftoverOfAnInterruptedSaveIsNotPresent)
{
	FTestProject Project;
	FTestProject::WriteFile(*FTemporaryFileName::For(FString(Project.Path("Saved/project/bin/app.exe"))), "half");
	const std::vector<FEntry> Input = {{"u/app.exe", "bin/app.exe"}, {"u/any", "bin/*"}};
	EXPECT_EQ(Missing(InstallRoot, Input), Input);
}

TEST(PresenceCheckTest, OneCallForManyEntriesAnswersAsOneCallPerEntry)
{
	struct FLink
	{
		std::string Path;   // below the install root
		std::string Target; // as the link holds it
	};
	struct FLayout
	{
		const char* What;
		std::vector<std::string> Files; // below the install root
		std::vector<FLink> Links;
		std::vector<FEntry> Input;
		// Used for both ways of calling, so it must follow the order of Input and repeat its
		// duplicates.
		std::vector<FEntry> Expected;
	};
	std::vector<std::string> DeepAssets;
	for (int Index = 0; Index < 300; ++Index)
	{
		// The folders follow from the index: asset10 lies in d3/e0 (10 % 7 is 3) and asset11 in
		// d4/e1. That is why the entry for asset10 below d3 is found and the one for asset11 below
		// d3 is missing.
		DeepAssets.push_back("Wexmoor/Brannoch/Content/d" + std::to_string(Index % 7) + "/e" + std::to_string(Index % 5) +
			"/f/asset" + std::to_string(Index) + ".pak");
	}
	DeepAssets.push_back("Wexmoor/Brannoch.exe");
	const std::vector<FLayout> Layouts = {
		{"a file in a sub-folder of the entry's folder", {"bin/sub/deep/a.dll"}, {},
			{{"1", "bin/a.dll"}, {"2", "bin/sub/a.dll"}, {"3", "bin/sub/deep/a.dll"}, {"4", "bin/sub/deep/x/a.dll"},
				{"5", "bin\\sub\\a.dll"}, {"6", "a.dll"}},
			{{"4", "bin/sub/deep/x/a.dll"}}},
		{"a file in a sibling folder", {"bin/a.dll", "bin2/b.dll"}, {},
			{{"1", "lib/a.dll"}, {"2", "bin/b.dll"}, {"3", "bin2/b.dll"}, {"4", "b.dll"}, {"5", "bin2/a.dll"}},
			{{"1", "lib/a.dll"}, {"2", "bin/b.dll"}, {"5", "bin2/a.dll"}}},
		{"names differing only in case", {"bin/Core.DLL", "bin/\xC3\x84pp.exe"}, {},
			{{"1", "bin/core.dll"}, {"2", "CORE.dll"}, {"3", "Bin/core.dll"}, {"4", "bin/\xC3\xA4pp.exe"},
				{"5", "bin/\xC3\x84PP.EXE"}},
			{{"3", "Bin/core.dll"}, {"4", "bin/\xC3\xA4pp.exe"}}},
		{"missing folders", {"bin/a.dll"}, {},
			{{"1", "gone/a.dll"}, {"2", "gone/sub/a.dll"}, {"3", "bin/gone/a.dll"}, {"4", "bin/a.dll"}},
			{{"1", "gone/a.dll"}, {"2", "gone/sub/a.dll"}, {"3", "bin/gone/a.dll"}}},
		{"wildcard names", {"bin/sub/core.dll", "bin/readme.txt"}, {},
			{{"1", "bin/*.DLL"}, {"2", "bin/sub/*.txt"}, {"3", "bin/?ore.dll"}, {"4", "bin/*.*"}, {"5", "lib/*"},
				{"6", "bin/sub/*"}, {"7", "*.txt"}, {"8", "bin/??ore.dll"}, {"9", "bin/sub/c*e.d?l"}},
			{{"2", "bin/sub/*.txt"}, {"5", "lib/*"}, {"8", "bin/??ore.dll"}}},
		{"duplicates", {"bin/a.dll"}, {},
			{{"1", "bin/a.dll"}, {"2", "bin/gone.dll"}, {"2", "bin/gone.dll"}, {"1", "bin/a.dll"}, {"3", "bin/gone.dll"},
				{"1", "bin/a.dll"}},
			{{"2", "bin/gone.dll"}, {"2", "bin/gone.dll"}, {"3", "bin/gone.dll"}}},
		{"entries at the top of the package over a deep asset tree", DeepAssets, {},
			{{"1", "Wexmoor/asset299.pak"}, {"2", "Wexmoor/absent.pak"}, {"3", "Wexmoor/Brannoch.exe"},
				{"4", "asset0.pak"}, {"5", "Wexmoor/Brannoch/Content/d3/asset10.pak"},
				{"6", "Wexmoor/Brannoch/Content/d3/asset11.pak"}, {"7", "Wexmoor/*9.pak"}},
			{{"2", "Wexmoor/absent.pak"}, {"6", "Wexmoor/Brannoch/Content/d3/asset11.pak"}}},
		{"nested entry folders", {"a.exe", "bin/b.dll", "bin/sub/c.dll"}, {},
			{{"1", "bin/sub/c.dll"}, {"2", "c.dll"}, {"3", "bin/sub/b.dll"}, {"4", "bin/c.dll"}, {"5", "bin/a.exe"},
				{"6", "a.exe"}, {"7", "bin/sub/deeper/c.dll"}, {"8", "bin/b.dll"}},
			{{"3", "bin/sub/b.dll"}, {"5", "bin/a.exe"}, {"7", "bin/sub/deeper/c.dll"}}},
		// The walk of the install root reaches z/real/ first through the link a, so it lists app.exe only
		// as a/app.exe; a search of z/ or z/real/ of its own finds it there all the same.
		{"an inner folder reached first through a link", {"z/real/app.exe"}, {{"a", "z/real"}, {"z/real/up", ".."}},
			{{"1", "app.exe"}, {"2", "z/app.exe"}, {"3", "z/real/app.exe"}, {"4", "z/real/none.exe"}, {"5", "a/app.exe"},
				{"6", "z/real/up/real/app.exe"}},
			{{"4", "z/real/none.exe"}}},
	};

	for (const FLayout& Layout : Layouts)
	{
		SCOPED_TRACE(Layout.What);
		// A new project for each layout, so files left from one can't make an entry of the next
		// look present.
		FTestProject Project;
		const std::string Root = Project.Path("Saved/project/");
		for (const std::string& File : Layout.Files)
		{
			FTestProject::WriteFile(Root + File, "x");
		}
		for (const FLink& Link : Layout.Links)
		{
			// Links come after the files because their parent folders must exist by then. A
			// relative target counts from the folder that holds the link, so z/real/up with ".."
			// leads back to z. That makes a loop which a walk through links has to get out of.
			std::filesystem::create_directory_symlink(Link.Target, Root + Link.Path);
		}

		std::vector<FEntry> OneAtATime;
		for (const FEntry& Entry : Layout.Input)
		{
			// Each entry gets a call of its own, so nothing learned for one entry can change the
			// answer for another. Joining the results in input order gives the list that a single
			// call must match.
			for (const FEntry& Left : Missing(InstallRoot, {Entry}))
			{
				OneAtATime.push_back(Left);
			}
		}
		EXPECT_EQ(OneAtATime, Layout.Expected) << "one entry at a time";
		EXPECT_EQ(Missing(InstallRoot, Layout.Input), Layout.Expected) << "all entries in one call";
	}
}
