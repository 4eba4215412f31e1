#include "HAL/FileManager.h"
#include "HAL/TemporaryFileName.h"
#include "TestProject.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::vector<std::string> Sorted(const TArray<FString>& Names)
{
	std::vector<std::string> Result;
	for (const FString& Name : Names)
	{
		Result.push_back(Name.ToStdString());
	}
	std::sort(Result.begin(), Result.end());
	return Result;
}

int EntriesIn(const std::string& Folder)
{
	int Count = 0;
	for ([[maybe_unused]] const auto& Entry : std::filesystem::directory_iterator(Folder))
	{
		++Count;
	}
	return Count;
}
}

TEST(IFileManagerTest, CopyReplacesCreatesFoldersAndRefusesWhatItMustNot)
{
	FTestProject Project;
	IFileManager& FileManager = IFileManager::Get();
	const std::string Source = Project.Path("src.bin");
	FTestProject::WriteFile(Source, "payload");
	FTestProject::WriteFile(Project.Path("old.bin"), "old");
	FTestProject::WriteFile(Project.Path("kept.bin"), "kept");
	FTestProject::WriteFile(Project.Path("readonly.bin"), "locked");
	::chmod(Project.Path("readonly.bin").c_str(), 0444);
	std::filesystem::create_directories(Project.Path("afolder"));
	::link(Source.c_str(), Project.Path("hardlink.bin").c_str());

	struct FCase
	{
		const char* Name;
		std::string Dest;
		std::string Src;
		bool bReplace;
		ECopyResult Expected;
		std::string DestAfter; // empty: Dest must not exist as a file afterwards
	};
	const FCase Cases[] = {
		{"new file", Project.Path("copy.bin"), Source, true, COPY_OK, "payload"},
		{"missing folders are created", Project.Path("a/b/c/copy.bin"), Source, true, COPY_OK, "payload"},
		{"existing file is replaced", Project.Path("old.bin"), Source, true, COPY_OK, "payload"},
		{"existing file kept without replace", Project.Path("kept.bin"), Source, false, COPY_Fail, "kept"},
		{"read-only destination", Project.Path("readonly.bin"), Source, true, COPY_Fail, "locked"},
		{"same file", Source, Source, true, COPY_Fail, "payload"},
		{"same file by another spelling", Project.Path("a/../src.bin"), Source, true, COPY_Fail, "payload"},
		{"same file through a hard link", Project.Path("hardlink.bin"), Source, true, COPY_Fail, "payload"},
		{"missing source", Project.Path("never.bin"), Project.Path("missing.bin"), true, COPY_Fail, ""},
		{"folder as source", Project.Path("never.bin"), Project.Path("afolder"), true, COPY_Fail, ""},
		{"folder as destination", Project.Path("afolder"), Source, true, COPY_Fail, ""},
		{"relative paths start at the executable's folder", "../../../corvessa/rel/copy.bin",
			"../../../corvessa/src.bin", true, COPY_OK, "payload"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FileManager.Copy(Case.Dest.c_str(), Case.Src.c_str(), Case.bReplace), Case.Expected) << Case.Name;
		const std::string Dest = Case.Dest.starts_with("/") ? Case.Dest : Project.BaseDir() + Case.Dest;
		if (Case.DestAfter.empty())
		{
			EXPECT_FALSE(std::filesystem::is_regular_file(Dest)) << Case.Name;
		}
		else
		{
			EXPECT_EQ(FTestProject::ReadFile(Dest), Case.DestAfter) << Case.Name;
		}
	}
	EXPECT_EQ(EntriesIn(Project.Path("a/b/c")), 1) << "no temporary file is left beside a copy";
	EXPECT_FALSE(FTestProject::Exists(Project.BaseDir() + "rel")) << "a relative path must not resolve elsewhere";
}

TEST(IFileManagerTest, CopyWithReadOnlyOverrideAndAttributes)
{
	FTestProject Project;
	const std::string Source = Project.Path("tool.sh");
	FTestProject::WriteFile(Source, "#!/bin/sh\n");
	::chmod(Source.c_str(), 0750);
	const std::string Locked = Project.Path("locked.sh");
	FTestProject::WriteFile(Locked, "old");
	::chmod(Locked.c_str(), 0444);

	EXPECT_EQ(IFileManager::Get().Copy(Locked.c_str(), Source.c_str(), true, true), COPY_OK);
	EXPECT_EQ(FTestProject::ReadFile(Locked), "#!/bin/sh\n");

	const std::string WithMode = Project.Path("withmode.sh");
	ASSERT_EQ(IFileManager::Get().Copy(WithMode.c_str(), Source.c_str(), true, false, true), COPY_OK);
	struct stat Info;
	ASSERT_EQ(::stat(WithMode.c_str(), &Info), 0);
	EXPECT_EQ(Info.st_mode & 0777, 0750u);
}

TEST(IFileManagerTest, DirectoryExistsOnlyForFolders)
{
	FTestProject Project;
	FTestProject::WriteFile(Project.Path("dir/file.txt"), "x");
	std::filesystem::create_directory_symlink(Project.Path("dir"), Project.Path("linked"));
	IFileManager& FileManager = IFileManager::Get();
	EXPECT_TRUE(FileManager.DirectoryExists(Project.Path("dir").c_str()));
	EXPECT_TRUE(FileManager.DirectoryExists(Project.Path("dir/").c_str()));
	EXPECT_TRUE(FileManager.DirectoryExists(Project.Path("linked").c_str()));
	EXPECT_TRUE(FileManager.DirectoryExists("../../../corvessa/dir"));
	EXPECT_FALSE(FileManager.DirectoryExists(Project.Path("dir/file.txt").c_str()));
	EXPECT_FALSE(FileManager.DirectoryExists(Project.Path("missing").c_str()));
}

TEST(IFileManagerTest, FindFilesAppendsBareNamesOfTheAskedKinds)
{
	FTestProject Project;
	FTestProject::WriteFile(Project.Path("top/readme.TXT"), "");
	FTestProject::WriteFile(Project.Path("top/notes.txt"), "");
	FTestProject::WriteFile(Project.Path("top/image.png"), "");
	FTestProject::WriteFile(Project.Path("top/noext"), "");
	FTestProject::WriteFile(Project.Path("top/Textures/deep.txt"), "");
	std::filesystem::create_directories(Project.Path("top/Text"));
	std::filesystem::create_symlink(Project.Path("top/notes.txt"), Project.Path("top/link.txt"));

	struct FCase
	{
		const char* Name;
		std::string Pattern;
		bool bFiles;
		bool bDirectories;
		std::vector<std::string> Expected;
	};
	const std::string Top = Project.Path("top/");
	const FCase Cases[] = {
		{"every file", Top + "*", true, false, {"image.png", "link.txt", "noext", "notes.txt", "readme.TXT"}},
		{"*.* is every name too", Top + "*.*", true, false, {"image.png", "link.txt", "noext", "notes.txt", "readme.TXT"}},
		{"folders only", Top + "*", false, true, {"Text", "Textures"}},
		{"both kinds", Top + "Tex*", true, true, {"Text", "Textures"}},
		{"extension in any case", Top + "*.txt", true, false, {"link.txt", "notes.txt", "readme.TXT"}},
		{"prefix joined without separator", Project.Path("top/Text*"), false, true, {"Text", "Textures"}},
		{"nothing from sub-folders", Top + "deep.txt", true, false, {}},
		{"empty wildcard matches nothing", Top, true, true, {}},
		{"missing folder", Project.Path("missing/*"), true, true, {}},
		{"relative pattern", "../../../corvessa/top/*.png", true, false, {"image.png"}},
	};
	for (const FCase& Case : Cases)
	{
		TArray<FString> Found;
		IFileManager::Get().FindFiles(Found, Case.Pattern.c_str(), Case.bFiles, Case.bDirectories);
		EXPECT_EQ(Sorted(Found), Case.Expected) << Case.Name;
	}

	TArray<FString> Found{"earlier"};
	IFileManager::Get().FindFiles(Found, (Top + "*.png").c_str(), true, false);
	IFileManager::Get().FindFiles(Found, (Top + "*.png").c_str(), true, false);
	EXPECT_EQ(Found, (TArray<FString>{"earlier", "image.png", "image.png"})) << "the list is appended to";
}

TEST(IFileManagerTest, FindFilesRecursiveGoesLevelByLevel)
{
	FTestProject Project;
	const std::string Root = Project.Path("tree");
	for (const char* File : {"b/x/y/z/target.bin", "a/one.bin", "b/two.bin", "top.bin", "a/x/three.bin", "c/x/y/four.bin"})
	{
		FTestProject::WriteFile(Root + "/" + File, "");
	}
	std::filesystem::create_directory_symlink(Root + "/a", Root + "/c/loop");

	TArray<FString> Found{"stale"};
	IFileManager::Get().FindFilesRecursive(Found, Root.c_str(), "*", true, false);
	std::vector<int> Depths;
	for (const FString& Path : Found)
	{
		ASSERT_TRUE(Path.StartsWith(FString(Root + "/"), ESearchCase::CaseSensitive)) << *Path;
		const std::string Below = Path.ToStdString().substr(Root.size() + 1);
		Depths.push_back(static_cast<int>(std::count(Below.begin(), Below.end(), '/')));
	}
	EXPECT_EQ(Depths, (std::vector<int>{0, 1, 1, 2, 3, 4}))
		<< "shallower matches come first; a folder already listed is not listed again through a link";
	EXPECT_EQ(Found[0].ToStdString(), Root + "/top.bin");
	EXPECT_EQ(Found.Last().ToStdString(), Root + "/b/x/y/z/target.bin");

	TArray<FString> Kept{"kept"};
	IFileManager::Get().FindFilesRecursive(Kept, (Root + "/").c_str(), "TARGET.*", true, false, false);
	EXPECT_EQ(Kept, (TArray<FString>{"kept", FString(Root + "/b/x/y/z/target.bin")}))
		<< "without clearing the list is appended to; a closing \"/\" is not doubled";

	TArray<FString> Folders;
	IFileManager::Get().FindFilesRecursive(Folders, Root.c_str(), "x", false, true);
	EXPECT_EQ(Sorted(Folders), (std::vector<std::string>{Root + "/a/x", Root + "/b/x", Root + "/c/x"}));

	TArray<FString> Relative;
	IFileManager::Get().FindFilesRecursive(Relative, "../../../corvessa/tree", "top.bin", true, false);
	EXPECT_EQ(Relative, (TArray<FString>{"../../../corvessa/tree/top.bin"})) << "matches keep the start folder as given";

	TArray<FString> None{"stale"};
	IFileManager::Get().FindFilesRecursive(None, Project.Path("missing").c_str(), "*", true, true);
	EXPECT_TRUE(None.IsEmpty());
	IFileManager::Get().FindFilesRecursive(None, Root.c_str(), "", true, true);
	EXPECT_TRUE(None.IsEmpty()) << "an empty wildcard matches nothing";
}

// Links to folders are entered, matches keep the path through the link, and every folder is listed once
// under the shallowest path that reaches it, so loops end and nothing is listed twice.
TEST(IFileManagerTest, FindFilesRecursiveEntersLinkedFoldersOnce)
{
	FTestProject Project;
	const std::string Root = Project.Path("tree");
	const std::string Outside = Project.Path("outside");
	for (const std::string& File : {Root + "/top.bin", Root + "/real/inner.bin", Root + "/a/b/c/far.bin",
			 Outside + "/out.bin", Outside + "/sub/deep.bin"})
	{
		FTestProject::WriteFile(File, "");
	}
	std::filesystem::create_directory_symlink(Outside, Root + "/linked");              // out of the tree
	std::filesystem::create_directory_symlink(Root, Root + "/real/up");                 // back to the start
	std::filesystem::create_directory_symlink(Root + "/real", Root + "/real/self");     // to its own folder
	std::filesystem::create_directory_symlink(Outside, Outside + "/sub/again");         // loop beyond the link
	std::filesystem::create_directory_symlink(Root + "/a/b/c", Root + "/shortcut");     // to a deeper folder
	std::filesystem::create_symlink(Root + "/gone", Root + "/dangling");

	TArray<FString> Found;
	IFileManager::Get().FindFilesRecursive(Found, Root.c_str(), "*", true, false);
	EXPECT_EQ(Sorted(Found), (std::vector<std::string>{Root + "/linked/out.bin", Root + "/linked/sub/deep.bin",
		Root + "/real/inner.bin", Root + "/shortcut/far.bin", Root + "/top.bin"}));
	std::vector<size_t> Depths;
	for (const FString& Path : Found)
	{
		Depths.push_back(static_cast<size_t>(std::count(Path.View().begin(), Path.View().end(), '/')));
	}
	EXPECT_TRUE(std::is_sorted(Depths.begin(), Depths.end())) << "level by level, links included";

	TArray<FString> Folders;
	IFileManager::Get().FindFilesRecursive(Folders, Root.c_str(), "*", false, true);
	EXPECT_EQ(Sorted(Folders), (std::vector<std::string>{Root + "/a", Root + "/a/b", Root + "/a/b/c", Root + "/linked",
		Root + "/linked/sub", Root + "/linked/sub/again", Root + "/real", Root + "/real/self", Root + "/real/up",
		Root + "/shortcut"}))
		<< "a link to a folder is listed as a folder wherever it is met; a folder listed before is not entered again";
}

// What an interrupted write left behind (and the temporary of a write in flight) is never data: neither find
// reports it, whatever the wildcard; names that only look alike are listed as usual.
TEST(IFileManagerTest, FindsNeverReportTemporaryFilesOfWrites)
{
	FTestProject Project;
	const std::string Root = Project.Path("tree/");
	for (const std::string& File : {Root + "a.db", Root + "deep/b.db"})
	{
		FTestProject::WriteFile(File, "data");
		FTestProject::WriteFile(*FTemporaryFileName::For(FString(File)), "half of a write");
	}
	const std::string Upper = ".corv-0123456789ABCDEF.tmp";
	const std::string Short = ".corv-0123456789abcde.tmp";
	const std::string Prefixed = "x.corv-0123456789abcdef.tmp";
	const std::string Extended = ".corv-0123456789abcdef.tmp.db";
	for (const std::string& Name : {Upper, Short, Prefixed, Extended})
	{
		FTestProject::WriteFile(Root + Name, "");
	}

	TArray<FString> Names;
	IFileManager::Get().FindFiles(Names, (Root + "*").c_str(), true, true);
	EXPECT_EQ(Sorted(Names), (std::vector<std::string>{Upper, Short, Extended, "a.db", "deep", Prefixed}));
	TArray<FString> Temporaries;
	IFileManager::Get().FindFiles(Temporaries, (Root + ".corv-*.tmp").c_str(), true, false);
	EXPECT_EQ(Sorted(Temporaries), (std::vector<std::string>{Upper, Short}));

	TArray<FString> Paths;
	IFileManager::Get().FindFilesRecursive(Paths, Root.c_str(), "*", true, false);
	EXPECT_EQ(Sorted(Paths),
		(std::vector<std::string>{Root + Upper, Root + Short, Root + Extended, Root + "a.db", Root + "deep/b.db", Root + Prefixed}));
	IFileManager::Get().FindFilesRecursive(Paths, Root.c_str(), "*.tmp", true, false);
	EXPECT_EQ(Sorted(Paths), (std::vector<std::string>{Root + Upper, Root + Short, Root + Prefixed}));
}
