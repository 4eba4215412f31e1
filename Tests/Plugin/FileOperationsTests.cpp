/*
 * Runs the plugin library's file functions on a small project tree that each test sets up through
 * its own FTestProject. The tests are largely tables of named cases, and their order can matter
 * because a later case sees what an earlier one copied or deleted. Out parameters are often preset
 * to the wrong answer or to stale content, so a call that forgets to write them fails. The
 * disk-space test replaces the platform's volume query, which makes its result independent of the
 * real disk.
 */
#include "Drovik_FunctionBPLibrary.h"
#include "HAL/PlatformMisc.h"
#include "HAL/TemporaryFileName.h"
#include "TestProject.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
using Library = UDrovik_FunctionBPLibrary;

std::vector<std::string> Texts(const TArray<FString>& List)
{
	std::vector<std::string> Result;
	for (const FString& Item : List)
	{
		Result.push_back(Item.ToStdString());
	}
	return Result;
}

// Used where the order inside a folder is up to the platform. The sort is by byte value, so upper
// case comes before lower case ("B.JSON" before "a.json") and expected lists have to be written in
// that order.
std::vector<std::string> Sorted(const TArray<FString>& List)
{
	std::vector<std::string> Result = Texts(List);
	std::sort(Result.begin(), Result.end());
	return Result;
}

// Answers the volume query with a fixed number of free bytes (or fails) and counts the questions.
class FScopedDiskSpace
{
public:
	FScopedDiskSpace(bool bSucceeds, uint64 FreeBytes)
	{
		// The lambda keeps a pointer to this object, so the object must stay at one address, hence
		// the deleted copies, and must live as long as the override is installed.
		FPlatformMisc::OverrideDiskSpaceQuery([this, bSucceeds, FreeBytes](const FString& FullPath, uint64& OutTotal, uint64& OutFree) {
			++Queries;
			AskedPath = FullPath.ToStdString();
			// The outputs are filled even when the query is to fail, so a caller that ignores the
			// result would act on these numbers and be found out.
			OutTotal = FreeBytes * 2;
			OutFree = FreeBytes;
			return bSucceeds;
		});
	}
	// Clears the override instead of putting back an earlier one, so two of these must not be
	// nested.
	~FScopedDiskSpace() { FPlatformMisc::OverrideDiskSpaceQuery(nullptr); }
	FScopedDiskSpace(const FScopedDiskSpace&) = delete;
	FScopedDiskSpace& operator=(const FScopedDiskSpace&) = delete;

	// Lets a test prove that an answer was given without asking the volume at all.
	int Queries = 0;
	std::string AskedPath;
};
}

TEST(FileOperationsTest, CopysSomethingCopiesWhereTheFileManagerMay)
{
	FTestProject Project;
	const std::string Source = Project.Path("Saved/user/db.sqlite");
	FTestProject::WriteFile(Source, "data");
	FTestProject::WriteFile(Project.Path("Saved/old.sqlite"), "old");
	// Written first and then set to mode 0444, so the copy meets a read-only destination whose
	// content has to survive.
	FTestProject::WriteFile(Project.Path("Saved/locked.sqlite"), "locked");
	::chmod(Project.Path("Saved/locked.sqlite").c_str(), 0444);

	struct FCase
	{
		const char* Name;
		std::string In;
		std::string To;
		bool bCopied;
		std::string Check;     // file to read afterwards
		std::string Contents;  // empty: Check must not exist
	};
	// For the two self-copies the source is read back, because opening it for writing before
	// reading would leave it empty. The relative spelling names the same file as Source, so
	// comparing the two strings as given would not notice it.
	const FCase Cases[] = {
		{"empty source", "", Project.Path("Saved/empty-in.sqlite"), false, Project.Path("Saved/empty-in.sqlite"), ""},
		{"empty destination", Source, "", false, Source, "data"},
		{"onto an existing file", Source, Project.Path("Saved/old.sqlite"), true, Project.Path("Saved/old.sqlite"), "data"},
		{"into new folders", Source, Project.Path("Saved/x/y/db.sqlite"), true, Project.Path("Saved/x/y/db.sqlite"), "data"},
		{"onto itself", Source, Source, false, Source, "data"},
		{"onto itself through two spellings", "../../../corvessa/Saved/user/db.sqlite", Source, false, Source, "data"},
		{"onto a read-only file", Source, Project.Path("Saved/locked.sqlite"), false, Project.Path("Saved/locked.sqlite"), "locked"},
		{"missing source", Project.Path("Saved/none.sqlite"), Project.Path("Saved/n.sqlite"), false, Project.Path("Saved/n.sqlite"), ""},
		{"relative paths", "../../../corvessa/Saved/user/db.sqlite", "../../../corvessa/Saved/rel/db.sqlite", true,
			Project.Path("Saved/rel/db.sqlite"), "data"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Library::BP_CopysSomething(FString(Case.In), FString(Case.To)), Case.bCopied) << Case.Name;
		if (Case.Contents.empty())
		{
			EXPECT_FALSE(FTestProject::Exists(Case.Check)) << Case.Name;
		}
		else
		{
			EXPECT_EQ(FTestProject::ReadFile(Case.Check), Case.Contents) << Case.Name;
		}
	}
	// Had the empty destination been resolved to the base folder, the copy would have landed here
	// under the source's own name.
	EXPECT_FALSE(FTestProject::Exists(Project.BaseDir() + "db.sqlite")) << "an empty path copies nothing";
}

TEST(FileOperationsTest, DeleteSomethingDeletesOneFileOnly)
{
	FTestProject Project;
	FTestProject::WriteFile(Project.Path("Saved/list.json"), "{}");
	FTestProject::WriteFile(Project.Path("Saved/rel.json"), "{}");
	FTestProject::WriteFile(Project.Path("Saved/folder/inside.json"), "{}");

	struct FCase
	{
		const char* Name;
		std::string Path;
		bool bDeleted;
	};
	// The order counts: "the same file again" expects false because the first case has already
	// removed list.json, so a missing file is reported as not deleted.
	const FCase Cases[] = {
		{"a file", Project.Path("Saved/list.json"), true},
		{"a relative file", "../../../corvessa/Saved/rel.json", true},
		{"the same file again", Project.Path("Saved/list.json"), false},
		{"a folder", Project.Path("Saved/folder"), false},
		{"empty path, the executable's folder", "", false},
	};
	for (const FCase& Case : Cases)
	{
		// Starts as the opposite of the expected answer, so a call that never writes the flag
		// fails the case.
		bool Deleteit = !Case.bDeleted;
		Library::BP_DeleteSomething(FString(Case.Path), Deleteit);
		EXPECT_EQ(Deleteit, Case.bDeleted) << Case.Name;
	}
	EXPECT_FALSE(FTestProject::Exists(Project.Path("Saved/list.json")));
	EXPECT_FALSE(FTestProject::Exists(Project.Path("Saved/rel.json")));
	// The flags alone would not show a partial delete, so the refused folder must still hold its
	// file and the base folder must still be there.
	EXPECT_TRUE(FTestProject::Exists(Project.Path("Saved/folder/inside.json")));
	EXPECT_TRUE(FTestProject::Exists(Project.BaseDir()));
}

TEST(FileOperationsTest, DeleteDirRemovesATreeAndRefusesAnEmptyPath)
{
	FTestProject Project;
	FTestProject::WriteFile(Project.Path("Saved/project/bin/app.exe"), "x");
	FTestProject::WriteFile(Project.Path("Saved/project/data/deep/a.pak"), "x");
	// Stands in the folder that an empty path could be resolved to, and is looked for at the end
	// to show that the refusal came before anything was removed.
	FTestProject::WriteFile(Project.BaseDir() + "corvessa", "x");

	struct FCase
	{
		const char* Name;
		std::string Path;
		bool bDeleted;
	};
	// A missing folder counts as success, unlike a missing file in BP_DeleteSomething: the flag
	// says that the folder is gone, not that this call removed it. The second case depends on the
	// first having deleted the tree.
	const FCase Cases[] = {
		{"a tree, relative", "../../../corvessa/Saved/project/", true},
		{"a folder that is gone", Project.Path("Saved/project"), true},
		{"a folder that never existed", Project.Path("Saved/never"), true},
		{"empty path", "", false},
	};
	for (const FCase& Case : Cases)
	{
		bool Deleteit = !Case.bDeleted;
		Library::BP_Delete_dir(FString(Case.Path), Deleteit);
		EXPECT_EQ(Deleteit, Case.bDeleted) << Case.Name;
	}
	EXPECT_FALSE(FTestProject::Exists(Project.Path("Saved/project")));
	EXPECT_TRUE(FTestProject::Exists(Project.BaseDir() + "corvessa")) << "an empty path must delete nothing";
}

TEST(FileOperationsTest, FindsAllDirAppendsFolderNamesAndJoinsWithoutSeparator)
{
	FTestProject Project;
	std::filesystem::create_directories(Project.Path("Content/Maps"));
	std::filesystem::create_directories(Project.Path("Content/Materials"));
	FTestProject::WriteFile(Project.Path("Content/Mesh.txt"), "");
	std::filesystem::create_directories(Project.Path("Contentious"));
	FTestProject::WriteFile(Project.Path("ContentFile"), "");

	struct FCase
	{
		const char* Name;
		std::string DirPath;
		std::vector<std::string> Expected;
	};
	const FCase Cases[] = {
		{"closing slash lists the sub-folders", Project.Path("Content/"), {"Maps", "Materials"}},
		{"relative path", "../../../corvessa/Content/", {"Maps", "Materials"}},
		{"no closing slash lists the parent's folders of that prefix", Project.Path("Content"), {"Content", "Contentious"}},
		{"missing folder", Project.Path("Nothing/"), {}},
	};
	for (const FCase& Case : Cases)
	{
		TArray<FString> Names;
		Library::BP_FindsAllDir(FString(Case.DirPath), Names);
		EXPECT_EQ(Sorted(Names), Case.Expected) << Case.Name;
	}

	// Results are appended and duplicates are kept: 1 name held before plus 2 folders from each of
	// 2 calls makes 5. In the sorted list "before" comes last, as lower case follows upper case.
	TArray<FString> Names{"before"};
	Library::BP_FindsAllDir(FString(Project.Path("Content/")), Names);
	Library::BP_FindsAllDir(FString(Project.Path("Content/")), Names);
	ASSERT_EQ(Names.Num(), 5);
	EXPECT_EQ(Names[0].ToStdString(), "before");
	EXPECT_EQ(Sorted(Names), (std::vector<std::string>{"Maps", "Maps", "Materials", "Materials", "before"}));

	TArray<FString> Untouched{"a", "b"};
	Library::BP_FindsAllDir(FString(Project.Path("Nothing/")), Untouched);
	EXPECT_EQ(Texts(Untouched), (std::vector<std::string>{"a", "b"}));
}

// Without a closing "/" the wildcard is joined to the last part of the path, so "Dat*" would match the
// siblings Data/ and Data.txt; the folder test keeps a missing folder from listing them.
TEST(FileOperationsTest, MissingFolderWithoutClosingSlashListsNoSibling)
{
	FTestProject Project;
	FTestProject::WriteFile(Project.Path("Data/inside.txt"), "");
	FTestProject::WriteFile(Project.Path("Data.txt"), "");
	const FString Missing(Project.Path("Dat"));

	TArray<FString> Folders{"held", "before"};
	Library::BP_FindsAllDir(Missing, Folders);
	EXPECT_EQ(Texts(Folders), (std::vector<std::string>{"held", "before"})) << "the list stays exactly as it was";
	// "Data*" also matches the folder Data itself, so an existing folder without its closing slash
	// is reported by its own name.
	Library::BP_FindsAllDir(FString(Project.Path("Data")), Folders);
	EXPECT_EQ(Texts(Folders), (std::vector<std::string>{"held", "before", "Data"})) << "an existing folder is listed";

	// The two functions treat the caller's list differently: BP_FindsAllDir adds to it, while
	// BP_FindsAllfile empties it first, even when the folder is missing.
	TArray<FString> Files{"held"};
	Library::BP_FindsAllfile(Missing, TEXT("*"), Files, false);
	EXPECT_TRUE(Files.IsEmpty()) << "emptied, nothing added";
	Library::BP_FindsAllfile(FString(Project.Path("Data")), TEXT("*"), Files, false);
	EXPECT_EQ(Texts(Files), (std::vector<std::string>{"Data.txt"})) << "an existing folder lists its prefix siblings";
}

TEST(FileOperationsTest, FindsAllfileInBothModes)
{
	FTestProject Project;
	const std::string Data = Project.Path("Data");
	for (const char* File : {"a.json", "B.JSON", "c.txt", "sub/d.json", "sub/deeper/e.json"})
	{
		FTestProject::WriteFile(Data + "/" + File, "");
	}
	FTestProject::WriteFile(Project.Path("Data.txt"), "");
	FTestProject::WriteFile(Project.Path("Database.bin"), "");
	// Names on the disk are listed as they are, in either mode: one named like a temporary file, one holding
	// "\\" beside the folder of the name before it.
	FTestProject::WriteFile(Data + "/.corv-0123456789abcdef.tmp", "");
	FTestProject::WriteFile(Data + "/sub\\d.json", "");
	// What interrupted saves left is in the temporary folder, never below a listed one.
	FTestProject::WriteFile(*FTemporaryFileName::For(FString(Data + "/a.json")), "");

	struct FCase
	{
		const char* Name;
		std::string DirPath;
		std::string Filter;
		bool bWholeTree;
		std::vector<std::string> Expected;
	};
	// Tree mode gives full paths and starts at the named folder with or without a closing slash.
	// Folder mode gives bare names and, without the slash, matches by prefix in the parent. The
	// lists are in byte order: "." (2E) comes before "B" (42), and "sub/" (2F) before "sub\" (5C).
	const FCase Cases[] = {
		{"tree, every file", Data, "*", true,
			{Data + "/.corv-0123456789abcdef.tmp", Data + "/B.JSON", Data + "/a.json", Data + "/c.txt", Data + "/sub/d.json",
				Data + "/sub/deeper/e.json", Data + "/sub\\d.json"}},
		{"tree from a relative path, one extension in any case, full paths", "../../../corvessa/Data/", "*.json", true,
			{Data + "/B.JSON", Data + "/a.json", Data + "/sub/d.json", Data + "/sub/deeper/e.json", Data + "/sub\\d.json"}},
		{"folder, one extension in any case", Data + "/", "*.json", false, {"B.JSON", "a.json", "sub\\d.json"}},
		{"folder without closing slash lists the parent by prefix", Data, "*", false, {"Data.txt", "Database.bin"}},
		{"tree, empty filter", Data, "", true, {}},
		{"folder, empty filter", Data + "/", "", false, {}},
		{"tree, missing folder", Project.Path("Nothing"), "*", true, {}},
		{"folder, missing folder", Project.Path("Nothing/"), "*", false, {}},
	};
	for (const FCase& Case : Cases)
	{
		// The stale entry has to disappear in both modes, also where an empty filter or a missing
		// folder leaves nothing to add.
		TArray<FString> Found{"stale"};
		Library::BP_FindsAllfile(FString(Case.DirPath), FString(Case.Filter), Found, Case.bWholeTree);
		EXPECT_EQ(Sorted(Found), Case.Expected) << Case.Name;
	}
}

TEST(FileOperationsTest, FindsAllfileTreeGivesFullPathsStartFolderFirst)
{
	FTestProject Project;
	// The deep files are made first, so whichever folder the platform lists first holds a deep one.
	FTestProject::WriteFile(Project.Path("Saved/user/zz/deep/z3.db"), "");
	FTestProject::WriteFile(Project.Path("Saved/user/aa/deep/a3.db"), "");
	FTestProject::WriteFile(Project.Path("Saved/user/top.db"), "");
	FTestProject::WriteFile(Project.Path("Saved/user/aa/a2.db"), "");
	FTestProject::WriteFile(Project.Path("Saved/user/zz/z2.db"), "");

	TArray<FString> Found;
	Library::BP_FindsAllfile(TEXT("../../../corvessa/Saved/user/"), TEXT("*"), Found, true);
	ASSERT_EQ(Found.Num(), 5);
	EXPECT_EQ(Found[0].ToStdString(), Project.Path("Saved/user/top.db"));
	// All matches share the same leading path, so the number of slashes stands for depth: top.db
	// has the fewest, a2.db and z2.db have one more, a3.db and z3.db two more.
	std::vector<size_t> Levels;
	for (const FString& Path : Found)
	{
		Levels.push_back(static_cast<size_t>(std::count(Path.View().begin(), Path.View().end(), '/')));
	}
	EXPECT_TRUE(std::is_sorted(Levels.begin(), Levels.end()))
		<< "every level-2 match before every level-3 match: " << testing::PrintToString(Texts(Found));
	// Order among folders of the same level is not fixed, so the complete set is compared after
	// sorting.
	EXPECT_EQ(Sorted(Found), (std::vector<std::string>{Project.Path("Saved/user/aa/a2.db"),
		Project.Path("Saved/user/aa/deep/a3.db"), Project.Path("Saved/user/top.db"), Project.Path("Saved/user/zz/deep/z3.db"),
		Project.Path("Saved/user/zz/z2.db")}));
}

TEST(FileOperationsTest, FindsSomethingTakesTheShallowestMatch)
{
	FTestProject Project;
	// Two mirrored layouts: the deep match sits under the folder made first in one and under the other
	// folder in the other, so a walk that goes deep before wide fails one of them whatever the listing order.
	FTestProject::WriteFile(Project.Path("Find/b/c/d/target.bin"), "");
	FTestProject::WriteFile(Project.Path("Find/a/target.bin"), "");
	FTestProject::WriteFile(Project.Path("Mirror/a/c/d/target.bin"), "");
	FTestProject::WriteFile(Project.Path("Mirror/b/target.bin"), "");
	std::filesystem::create_directories(Project.Path("Find/folder.bin"));
	// A body on its way to a file at the top is in the temporary folder: no match, not even for "*".
	FTestProject::WriteFile(*FTemporaryFileName::For(FString(Project.Path("Find/target.bin"))), "");
	const std::string Shallow = Project.Path("Find/a/target.bin");

	struct FCase
	{
		const char* Name;
		std::string DirPath;
		std::string FileName;
		std::string Expected; // empty: not found
	};
	// "*" still gives the file in Find/a, because Find itself holds no file: folder.bin is a
	// directory and never counts as a match. Starting at Find/b leaves Find/a out of the walk, so
	// the file three levels down becomes the nearest one.
	const FCase Cases[] = {
		{"plain name", Project.Path("Find"), "target.bin", Shallow},
		{"mirrored layout", Project.Path("Mirror"), "target.bin", Project.Path("Mirror/b/target.bin")},
		{"mirrored layout, wildcard", Project.Path("Mirror/"), "*.BIN", Project.Path("Mirror/b/target.bin")},
		{"other letter case", Project.Path("Find/"), "TARGET.BIN", Shallow},
		{"relative folder gives a full path", "../../../corvessa/Find", "target.bin", Shallow},
		{"star", Project.Path("Find"), "*.bin", Shallow},
		{"every name", Project.Path("Find"), "*", Shallow},
		{"question mark", Project.Path("Find"), "t?rget.bin", Shallow},
		{"deeper start", Project.Path("Find/b"), "target.bin", Project.Path("Find/b/c/d/target.bin")},
		{"missing name", Project.Path("Find"), "missing.bin", ""},
		{"a folder's name", Project.Path("Find"), "folder.bin", ""},
		{"empty name", Project.Path("Find"), "", ""},
		{"missing folder", Project.Path("Nothing"), "target.bin", ""},
	};
	for (const FCase& Case : Cases)
	{
		// Both forms of the search run on the same case and must agree. The flag starts inverted
		// and the path starts filled, so a search without a match has to clear the path and not
		// just leave it alone.
		bool Findit = Case.Expected.empty();
		FString outpath("held before");
		Library::BP_FindsSomething(FString(Case.DirPath), FString(Case.FileName), Findit, outpath);
		EXPECT_EQ(Findit, !Case.Expected.empty()) << Case.Name;
		EXPECT_EQ(outpath.ToStdString(), Case.Expected) << Case.Name;

		FString COutpath("held before");
		EXPECT_EQ(Library::C_FindsSomething(FString(Case.DirPath), FString(Case.FileName), COutpath), !Case.Expected.empty())
			<< Case.Name;
		EXPECT_EQ(COutpath.ToStdString(), Case.Expected) << Case.Name;
	}
}

TEST(FileOperationsTest, HasEnoughSpaceCountsMegabytes)
{
	FTestProject Project;
	// The constant has 64 bits so that the products below do too: INT32_MAX * MiB is about
	// 2.25e15, far beyond what 32 bits hold.
	constexpr uint64 MiB = 1024 * 1024;
	struct FCase
	{
		const char* Name;
		int32 Input_MB;
		bool bQuerySucceeds;
		uint64 FreeBytes;
		bool bEnough;
		int Queries;
	};
	// The first two cases combine a failing query and no free bytes with an expected true, so the
	// answer can't have come from the volume. "one byte short" offers 1048575 bytes where 1048576
	// are needed, and "failed query" reports 1000 megabytes that must not be believed.
	const FCase Cases[] = {
		{"zero asks nothing", 0, false, 0, true, 0},
		{"negative asks nothing", -5, false, 0, true, 0},
		{"exactly enough", 1, true, MiB, true, 1},
		{"one byte short", 1, true, MiB - 1, false, 1},
		{"200 free bytes are not 200 megabytes", 200, true, 200, false, 1},
		{"200 megabytes", 200, true, 200 * MiB, true, 1},
		{"largest request", INT32_MAX, true, static_cast<uint64>(INT32_MAX) * MiB, true, 1},
		{"failed query", 1, false, 1000 * MiB, false, 1},
	};
	for (const FCase& Case : Cases)
	{
		// Made anew for each case, so the count starts at 0 and the override is gone before the
		// next one is installed.
		FScopedDiskSpace Disk(Case.bQuerySucceeds, Case.FreeBytes);
		EXPECT_EQ(Library::BP_HasEnoughSpace(Case.Input_MB), Case.bEnough) << Case.Name;
		EXPECT_EQ(Disk.Queries, Case.Queries) << Case.Name;
		// AskedPath stays empty when no question was asked, so it is compared just for the cases
		// that reach the query.
		if (Disk.Queries > 0)
		{
			EXPECT_EQ(Disk.AskedPath, Project.ProjectDir()) << "the volume of the project directory";
		}
	}
}
