/*
 * Runs the file manager's copying, folder checks and file searches against real files, links and
 * permission bits in a fresh project folder for each test. Most tests are tables: each row gives
 * the input and the expected result, and a loop makes the call and then looks at the disk through
 * the test's own helpers or plain system calls. Search results are sorted before they are
 * compared, except where the order in which matches arrive is itself under test. Rows of one table
 * share the same folder, so a row can depend on what an earlier one left there.
 */
#include "HAL/FileManager.h"
#include "HAL/PlatformFileManager.h"
#include "Misc/FileHelper.h"
#include "TestProject.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Search results come in the disk's order, so the names are put in byte order, in which capitals
// precede small letters: "Text" comes before "image.png".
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

// ".corv-<FNV-1a of Name>.tmp": the name of a temporary file that a scheme naming them after the target's
// bare name would give, which a user's file may hold all the same.
std::string TemporaryLikeNameOf(const std::string& Name)
{
	uint64_t Hash = 14695981039346656037ull;
	for (const char Character : Name)
	{
		// The xor comes before the multiplication, which wraps at 64 bits. Without the cast a byte
		// above 0x7F could be sign-extended and change the upper bits of the hash.
		Hash = (Hash ^ static_cast<unsigned char>(Character)) * 1099511628211ull;
	}
	// Sixteen hexadecimal digits and the closing null. The format pads with zeros, so a small hash
	// still gives a name of the full length.
	char Digits[17];
	std::snprintf(Digits, sizeof(Digits), "%016llx", static_cast<unsigned long long>(Hash));
	return std::string(".corv-") + Digits + ".tmp";
}

// Counts entries of every kind, hidden names included, but does not go into sub-folders.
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
	// The rows run in this order on the same files. "a/../src.bin" needs the folder "a" to exist
	// for the system to resolve it, and the row that copies to "a/b/c" has made it by then. The
	// rows that name one file twice expect "payload" afterwards, since opening the destination for
	// truncation would have emptied the source as well.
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
		// The test's own file access would start a relative path at the working directory, so the
		// executable's folder is put in front to look where the copy should have gone.
		const std::string Dest = Case.Dest.starts_with("/") ? Case.Dest : Project.BaseDir() + Case.Dest;
		if (Case.DestAfter.empty())
		{
			// Asks for a regular file and not for mere existence, because in the row with a folder
			// as destination that folder rightly remains.
			EXPECT_FALSE(std::filesystem::is_regular_file(Dest)) << Case.Name;
		}
		else
		{
			EXPECT_EQ(FTestProject::ReadFile(Dest), Case.DestAfter) << Case.Name;
		}
	}
	EXPECT_EQ(EntriesIn(Project.Path("a/b/c")), 1) << "no temporary file is left beside a copy";
	// Had the leading "../" parts been dropped or the path been cut short, the copy could have
	// landed in a "rel" folder under the executable's folder.
	EXPECT_FALSE(FTestProject::Exists(Project.BaseDir() + "rel")) << "a relative path must not resolve elsewhere";
}

TEST(IFileManagerTest, CopyWithReadOnlyOverride)
{
	FTestProject Project;
	const std::string Source = Project.Path("tool.sh");
	FTestProject::WriteFile(Source, "#!/bin/sh\n");
	const std::string Locked = Project.Path("locked.sh");
	FTestProject::WriteFile(Locked, "old");
	::chmod(Locked.c_str(), 0444);

	// The fourth argument lets the copy replace a 0444 file. The "read-only destination" row of
	// the test above makes the same kind of call without it and must fail.
	EXPECT_EQ(IFileManager::Get().Copy(Locked.c_str(), Source.c_str(), true, true), COPY_OK);
	EXPECT_EQ(FTestProject::ReadFile(Locked), "#!/bin/sh\n");
}

// A copy has exactly the source's permission bits, whatever the umask (a wide one lets the temporary file
// be made readable by everyone), with attributes or without; attributes add the source's times.
TEST(IFileManagerTest, CopyKeepsThePermissionBitsAndWithAttributesTheTimes)
{
	FTestProject Project;
	// utimensat takes the access time first and the modification time second. The two differ so
	// that a copy which swaps them is caught.
	const struct timespec Past[2] = {{1000000000, 0}, {1100000000, 0}};
	struct FCase
	{
		mode_t Mode;
		mode_t Umask;
		bool bAttributes;
	};
	// The umask works against the source's mode in both directions. A file created with 0666 under
	// umask 022 gets 0644, too wide for a 0600 source; under 077 it gets 0600, too narrow for
	// 0640. The copy therefore has to set its mode explicitly.
	const FCase Cases[] = {
		{0600, 022, false}, {0600, 0, false}, {0600, 0, true}, {0640, 077, false}, {0750, 022, true},
		{0444, 022, false}, {0777, 077, false}, {0000, 0, true},
	};
	int32 Index = 0;
	for (const FCase& Case : Cases)
	{
		// std::to_string prints decimal, so in a failure message mode 0600 reads as 384 and umask
		// 022 as 18.
		const std::string Name = "mode " + std::to_string(Case.Mode) + ", umask " + std::to_string(Case.Umask) +
			(Case.bAttributes ? ", with attributes" : "");
		const std::string Source = Project.Path("modes/source-" + std::to_string(Index));
		// The index advances here, after the source has used it, so each case has its own pair of
		// files and never meets a read-only copy from an earlier one.
		const std::string Copy = Project.Path("modes/copies/copy-" + std::to_string(Index++));
		FTestProject::WriteFile(Source, "the user's records");
		::chmod(Source.c_str(), Case.Mode);
		::utimensat(AT_FDCWD, Source.c_str(), Past, 0);

		// The umask belongs to the whole process. It is put back straight after the copy, before
		// the assertion that may leave the test, so that later files are not created under it.
		const mode_t Previous = ::umask(Case.Umask);
		const ECopyResult Result = IFileManager::Get().Copy(Copy.c_str(), Source.c_str(), true, false, Case.bAttributes);
		::umask(Previous);
		ASSERT_EQ(Result, COPY_OK) << Name;
		struct stat Info;
		ASSERT_EQ(::stat(Copy.c_str(), &Info), 0) << Name;
		// The mask 07777 drops the file type and keeps the permission, set-id and sticky bits.
		EXPECT_EQ(Info.st_mode & 07777, Case.Mode) << Name;
		// Both sides are booleans: with attributes the times must equal the source's, and without
		// them they must not.
		EXPECT_EQ(Info.st_mtim.tv_sec == Past[1].tv_sec, Case.bAttributes) << Name;
		// Reading the source can move its access time forward, so a copy with attributes has to
		// carry the time from before the read. The copy's own times were taken by stat above,
		// before ReadFile below opens it.
		EXPECT_EQ(Info.st_atim.tv_sec == Past[0].tv_sec, Case.bAttributes) << Name;
		EXPECT_EQ(FTestProject::ReadFile(Copy), "the user's records") << Name;
	}
}

// The kernel copies within a file system and across two (where it copies through a buffer); either way
// every byte arrives, for an empty file as for one far larger than any buffer.
TEST(IFileManagerTest, CopyIsByteExactWithinAndAcrossFileSystems)
{
	FTestProject Project;
	std::vector<std::string> Folders = {Project.Path("within/")};
	std::string Shared = "/dev/shm/corv-test-XXXXXX";
	// mkdtemp writes the folder's real name over the X's in Shared. Where it fails, the test goes
	// on with the project's folder alone. /dev/shm is normally held in memory and so is a file
	// system of its own.
	if (::mkdtemp(Shared.data()))
	{
		Folders.push_back(Shared + "/");
	}
	// Three mebibytes and five bytes, 3,145,733 in all, so the last block is a partial one.
	std::string Large(3 * 1024 * 1024 + 5, '\0');
	for (size_t Position = 0; Position < Large.size(); ++Position)
	{
		// Keeps bits 13 to 20 of the product, so the bytes look scattered and the pattern repeats
		// only after 2 MiB. A block that is lost, doubled or put at a wrong smaller offset changes
		// the content.
		Large[Position] = static_cast<char>((Position * 2654435761u) >> 13);
	}
	for (const std::string& Folder : Folders)
	{
		for (const std::string& Bytes : {std::string(), std::string("x"), Large})
		{
			const std::string Name = Folder + " " + std::to_string(Bytes.size()) + " bytes";
			const std::string Source = Folder + "source.bin";
			// The copy has the same path in every round. When a second folder is tried, its empty
			// file replaces the large copy from the first, so bytes left from the old content
			// would show.
			const std::string Copy = Project.Path("copies/copy.bin");
			FTestProject::WriteFile(Source, Bytes);
			ASSERT_EQ(IFileManager::Get().Copy(Copy.c_str(), Source.c_str()), COPY_OK) << Name;
			// Compared inside EXPECT_TRUE so that a failure does not print megabytes of content.
			EXPECT_TRUE(FTestProject::ReadFile(Copy) == Bytes) << Name;
		}
	}
	std::filesystem::remove_all(Shared);
}

TEST(IFileManagerTest, DirectoryExistsOnlyForFolders)
{
	FTestProject Project;
	FTestProject::WriteFile(Project.Path("dir/file.txt"), "x");
	// A link counts as what it leads to, so this one must be reported as a folder.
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
	// Top ends with "/", so the row that passes it alone has an empty wildcard. In the row "Text*"
	// the last "/" divides folder from wildcard. The link "link.txt" is listed among the files
	// because it leads to one, and "noext" shows that "*.*" does not ask for a dot.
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

	// The list starts with an entry and is filled twice, which shows that earlier entries stay and
	// that repeated names are not merged.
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
	// The folder "a" lies one level below the root and "c/loop" two, so "a" is listed first.
	// Entering the link as well would add "c/loop/one.bin" and "c/loop/x/three.bin".
	std::filesystem::create_directory_symlink(Root + "/a", Root + "/c/loop");

	// By default the recursive search clears the list, unlike FindFiles. If "stale" stayed, the
	// prefix check below would stop the test.
	TArray<FString> Found{"stale"};
	IFileManager::Get().FindFilesRecursive(Found, Root.c_str(), "*", true, false);
	std::vector<int> Depths;
	for (const FString& Path : Found)
	{
		ASSERT_TRUE(Path.StartsWith(FString(Root + "/"), ESearchCase::CaseSensitive)) << *Path;
		// Cuts off the root and its "/", so the slashes left give the depth: "top.bin" has 0 and
		// "b/x/y/z/target.bin" has 4.
		const std::string Below = Path.ToStdString().substr(Root.size() + 1);
		Depths.push_back(static_cast<int>(std::count(Below.begin(), Below.end(), '/')));
	}
	EXPECT_EQ(Depths, (std::vector<int>{0, 1, 1, 2, 3, 4}))
		<< "shallower matches come first; a folder already listed is not listed again through a link";
	EXPECT_EQ(Found[0].ToStdString(), Root + "/top.bin");
	EXPECT_EQ(Found.Last().ToStdString(), Root + "/b/x/y/z/target.bin");

	TArray<FString> Kept{"kept"};
	// The last argument turns the clearing off. The capitals in the wildcard must still match
	// "target.bin".
	IFileManager::Get().FindFilesRecursive(Kept, (Root + "/").c_str(), "TARGET.*", true, false, false);
	EXPECT_EQ(Kept, (TArray<FString>{"kept", FString(Root + "/b/x/y/z/target.bin")}))
		<< "without clearing the list is appended to; a closing \"/\" is not doubled";

	TArray<FString> Folders;
	// The wildcard has to fit the whole folder name. "c/loop/x" is absent from the result because
	// the folder behind "loop" was already searched as "a".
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
	// Gives "a/b/c" a shorter path, so its file is expected as "shortcut/far.bin" and not as
	// "a/b/c/far.bin".
	std::filesystem::create_directory_symlink(Root + "/a/b/c", Root + "/shortcut");     // to a deeper folder
	// The target does not exist, so this link must appear neither among the files nor among the
	// folders.
	std::filesystem::create_symlink(Root + "/gone", Root + "/dangling");

	TArray<FString> Found;
	IFileManager::Get().FindFilesRecursive(Found, Root.c_str(), "*", true, false);
	EXPECT_EQ(Sorted(Found), (std::vector<std::string>{Root + "/linked/out.bin", Root + "/linked/sub/deep.bin",
		Root + "/real/inner.bin", Root + "/shortcut/far.bin", Root + "/top.bin"}));
	std::vector<size_t> Depths;
	for (const FString& Path : Found)
	{
		// Counts the slashes of the whole path. The root adds the same number to each, so the
		// order is unaffected.
		Depths.push_back(static_cast<size_t>(std::count(Path.View().begin(), Path.View().end(), '/')));
	}
	EXPECT_TRUE(std::is_sorted(Depths.begin(), Depths.end())) << "level by level, links included";

	TArray<FString> Folders;
	IFileManager::Get().FindFilesRecursive(Folders, Root.c_str(), "*", false, true);
	// Being listed and being entered are separate: "a/b/c" appears here although its file is
	// reported through "shortcut", and "linked/sub/again" appears although nothing below it does.
	EXPECT_EQ(Sorted(Folders), (std::vector<std::string>{Root + "/a", Root + "/a/b", Root + "/a/b/c", Root + "/linked",
		Root + "/linked/sub", Root + "/linked/sub/again", Root + "/real", Root + "/real/self", Root + "/real/up",
		Root + "/shortcut"}))
		<< "a link to a folder is listed as a folder wherever it is met; a folder listed before is not entered again";
}

// A name on the disk is taken as it is: a file "a\\b.db" beside a folder "a" holding "b.db" is listed, read,
// copied and deleted as itself, and names like those of temporary files are data like any other.
TEST(IFileManagerTest, NamesAreTakenAsTheyAre)
{
	FTestProject Project;
	const std::string Root = Project.Path("names/");
	FTestProject::WriteFile(Root + "a/b.db", "inner");
	// On Linux a backslash is an ordinary character in a name. The two files hold different words,
	// so the content tells which was reached if a "\\" was taken for a "/".
	FTestProject::WriteFile(Root + "a\\b.db", "outer");
	const std::string Hidden = ".corv-0123456789abcdef.tmp";
	const std::string Hashed = "0123456789abcdef.tmp";
	FTestProject::WriteFile(Root + Hidden, "hidden");
	FTestProject::WriteFile(Root + Hashed, "hashed");
	IFileManager& FileManager = IFileManager::Get();

	TArray<FString> Names;
	FileManager.FindFiles(Names, (Root + "*").c_str(), true, false);
	EXPECT_EQ(Sorted(Names), (std::vector<std::string>{Hidden, Hashed, "a\\b.db"}));
	TArray<FString> Matches;
	FileManager.FindFiles(Matches, (Root + "a\\*").c_str(), true, true);
	EXPECT_EQ(Sorted(Matches), std::vector<std::string>{"a\\b.db"}) << "\"a\\*\" is a wildcard in the folder itself";
	TArray<FString> Paths;
	FileManager.FindFilesRecursive(Paths, Root.c_str(), "*", true, false);
	EXPECT_EQ(Sorted(Paths), (std::vector<std::string>{Root + Hidden, Root + Hashed, Root + "a/b.db", Root + "a\\b.db"}));
	// Paths still holds the four matches of the call before; this call clears them, so two remain.
	FileManager.FindFilesRecursive(Paths, Root.c_str(), "*.tmp", true, false);
	EXPECT_EQ(Sorted(Paths), (std::vector<std::string>{Root + Hidden, Root + Hashed}));

	FString Text;
	EXPECT_TRUE(FFileHelper::LoadFileToString(Text, "../../../corvessa/names/a\\b.db"));
	EXPECT_EQ(Text.ToStdString(), "outer");
	// The folder "a" exists, but "a\\" is a different name, and nothing has it.
	EXPECT_FALSE(FileManager.DirectoryExists((Root + "a\\").c_str()));
	EXPECT_EQ(FileManager.Copy(Project.Path("copy/a\\b.db").c_str(), (Root + "a\\b.db").c_str()), COPY_OK);
	EXPECT_EQ(FTestProject::Names(Project.Path("copy")), std::vector<std::string>{"a\\b.db"});
	EXPECT_EQ(FTestProject::ReadFile(Project.Path("copy/a\\b.db")), "outer");
	EXPECT_EQ(FileManager.Copy((Project.Path("copy/") + Hidden).c_str(), (Root + Hidden).c_str()), COPY_OK);
	EXPECT_EQ(FTestProject::ReadFile(Project.Path("copy/") + Hidden), "hidden");
	// Planted under a name derived from the coming target "b.db", before the copy runs, so a copy
	// that used this name for its temporary file would destroy it.
	const std::string LookAlike = Project.Path("copy/") + TemporaryLikeNameOf("b.db");
	FTestProject::WriteFile(LookAlike, "a user's file");
	EXPECT_EQ(FileManager.Copy(Project.Path("copy/b.db").c_str(), (Root + "a/b.db").c_str()), COPY_OK);
	EXPECT_EQ(FTestProject::ReadFile(LookAlike), "a user's file") << "a copy removes no file but its own temporary";

	IPlatformFile& PlatformFile = FPlatformFileManager::Get().GetPlatformFile();
	EXPECT_TRUE(PlatformFile.DeleteFile((Root + "a\\b.db").c_str()));
	// Deleting the file with the backslash must leave the folder "a" and the "b.db" inside it
	// alone.
	EXPECT_EQ(FTestProject::Names(Root), (std::vector<std::string>{Hidden, Hashed, "a"}));
	EXPECT_EQ(FTestProject::ReadFile(Root + "a/b.db"), "inner");
}
