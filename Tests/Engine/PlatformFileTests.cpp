/*
 * Runs the platform file layer against real files in a temporary project and then inspects the
 * disk by independent means, so a wrong return value and a wrong effect both show. The tests share
 * a pattern: build a small tree, call delete, move or flush, and compare what is left. Absolute
 * paths and paths relative to the executable's folder are mixed, since both must reach the same
 * files. Links get special attention: deleting one must leave its target alone.
 */
#include "HAL/PlatformFileManager.h"
#include "TestProject.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{
// Makes a file undeletable (the immutable flag) while it lives, where the file system offers the flag.
class FImmutableFile
{
public:
	// Read-only access is enough, because the flag is changed through an ioctl on the descriptor
	// and not by writing. If the open fails, the descriptor is negative and SetImmutable reports
	// false, so bSet stays false.
	explicit FImmutableFile(const std::string& Path) : Descriptor(::open(Path.c_str(), O_RDONLY | O_CLOEXEC))
	{
		bSet = SetImmutable(true);
	}
	// The flag is cleared just when this object managed to set it. Without that step the file
	// would outlive the test and block removal of its folder.
	~FImmutableFile()
	{
		if (bSet)
		{
			SetImmutable(false);
		}
		::close(Descriptor);
	}
	// A copy would share the descriptor, so the first of the two to die would close it and lift
	// the flag while the other still relied on it.
	FImmutableFile(const FImmutableFile&) = delete;
	FImmutableFile& operator=(const FImmutableFile&) = delete;

	bool IsSet() const { return bSet; }

private:
	// Reads the present flags first and changes the one bit, so other attributes of the file are
	// kept. False covers a failed open, a file system without these flags and a process that lacks
	// the privilege to set them.
	bool SetImmutable(bool bImmutable)
	{
		int Flags = 0;
		if (Descriptor < 0 || ::ioctl(Descriptor, FS_IOC_GETFLAGS, &Flags) != 0)
		{
			return false;
		}
		Flags = bImmutable ? (Flags | FS_IMMUTABLE_FL) : (Flags & ~FS_IMMUTABLE_FL);
		return ::ioctl(Descriptor, FS_IOC_SETFLAGS, &Flags) == 0;
	}

	int Descriptor;
	bool bSet = false;
};
}

TEST(IPlatformFileTest, DeleteFileDeletesOnlyFiles)
{
	FTestProject Project;
	IPlatformFile& PlatformFile = FPlatformFileManager::Get().GetPlatformFile();
	FTestProject::WriteFile(Project.Path("file.txt"), "x");
	FTestProject::WriteFile(Project.Path("relative.txt"), "x");
	FTestProject::WriteFile(Project.Path("folder/inside.txt"), "x");
	FTestProject::WriteFile(Project.Path("target.txt"), "x");
	std::filesystem::create_symlink(Project.Path("target.txt"), Project.Path("link.txt"));

	// GoneAfterwards is empty where the call must refuse, which skips the check on disk for that
	// row.
	struct FCase
	{
		const char* Name;
		std::string Path;
		bool bDeleted;
		std::string GoneAfterwards;
	};
	const FCase Cases[] = {
		{"a file", Project.Path("file.txt"), true, Project.Path("file.txt")},
		{"relative to the executable's folder", "../../../corvessa/relative.txt", true, Project.Path("relative.txt")},
		{"a link, not its target", Project.Path("link.txt"), true, Project.Path("link.txt")},
		{"a folder", Project.Path("folder"), false, ""},
		{"a missing file", Project.Path("missing.txt"), false, ""},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(PlatformFile.DeleteFile(Case.Path.c_str()), Case.bDeleted) << Case.Name;
		if (!Case.GoneAfterwards.empty())
		{
			// symlink_status looks at the link itself. A plain exists() follows it, so if the
			// target were deleted and the link left behind, it would wrongly report the link as
			// gone.
			EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Case.GoneAfterwards))) << Case.Name;
		}
	}
	// The refused folder must keep its content, and the link's target must survive the deletion of
	// the link.
	EXPECT_TRUE(FTestProject::Exists(Project.Path("folder/inside.txt")));
	EXPECT_TRUE(FTestProject::Exists(Project.Path("target.txt")));
}

TEST(IPlatformFileTest, DeleteDirectoryRecursivelyRemovesTheTreeButNotWhatLinksPointAt)
{
	FTestProject Project;
	IPlatformFile& PlatformFile = FPlatformFileManager::Get().GetPlatformFile();
	FTestProject::WriteFile(Project.Path("tree/a.txt"), "x");
	FTestProject::WriteFile(Project.Path("tree/sub/deeper/b.txt"), "x");
	std::filesystem::create_directories(Project.Path("tree/empty"));
	FTestProject::WriteFile(Project.Path("outside/keep.txt"), "x");
	// The link sits two levels down, so the recursion itself has to meet it, not just the check of
	// the top path.
	std::filesystem::create_directory_symlink(Project.Path("outside"), Project.Path("tree/sub/link"));

	EXPECT_TRUE(PlatformFile.DeleteDirectoryRecursively(Project.Path("tree/").c_str()));
	EXPECT_FALSE(FTestProject::Exists(Project.Path("tree")));
	EXPECT_TRUE(FTestProject::Exists(Project.Path("outside/keep.txt"))) << "a link inside the tree is not followed";

	// Success means that nothing is at the path afterwards, so a path that never existed counts as
	// success.
	EXPECT_TRUE(PlatformFile.DeleteDirectoryRecursively(Project.Path("never-existed").c_str()));

	FTestProject::WriteFile(Project.Path("rel/x.txt"), "x");
	EXPECT_TRUE(PlatformFile.DeleteDirectoryRecursively("../../../corvessa/rel"));
	EXPECT_FALSE(FTestProject::Exists(Project.Path("rel")));
}

// True only when nothing is left at the path: an entry that cannot be deleted, or something other than a
// folder at the path, gives false.
TEST(IPlatformFileTest, DeleteDirectoryRecursivelyReportsWhatIsLeft)
{
	FTestProject Project;
	IPlatformFile& PlatformFile = FPlatformFileManager::Get().GetPlatformFile();
	FTestProject::WriteFile(Project.Path("file.txt"), "x");
	EXPECT_FALSE(PlatformFile.DeleteDirectoryRecursively(Project.Path("file.txt").c_str()));
	EXPECT_EQ(FTestProject::ReadFile(Project.Path("file.txt")), "x");
	// A symbolic link can be made before its target exists; the folder follows on the next line.
	std::filesystem::create_directory_symlink(Project.Path("Saved"), Project.Path("link"));
	std::filesystem::create_directories(Project.Path("Saved"));
	// The trailing slash matters: the system resolves "link/" to the folder behind the link, so a
	// call that passed the path on unchanged would take it for a real folder.
	EXPECT_FALSE(PlatformFile.DeleteDirectoryRecursively(Project.Path("link/").c_str())) << "a link is no folder";
	EXPECT_TRUE(FTestProject::Exists(Project.Path("Saved")));
	// file.txt is a file, so nothing can exist below it, and an absent path gives true.
	EXPECT_TRUE(PlatformFile.DeleteDirectoryRecursively(Project.Path("file.txt/below").c_str()));

	FTestProject::WriteFile(Project.Path("tree/a.txt"), "x");
	FTestProject::WriteFile(Project.Path("tree/sub/kept.txt"), "x");
	FTestProject::WriteFile(Project.Path("tree/sub/z.txt"), "x");
	{
		// The immutable flag stops deletion even for root, which permission bits would not. The
		// inner scope ends its life before the final delete.
		const FImmutableFile Kept(Project.Path("tree/sub/kept.txt"));
		if (!Kept.IsSet())
		{
			GTEST_SKIP() << "no immutable flag on this file system";
		}
		// One stuck entry must not stop the rest: a.txt and z.txt go, while kept.txt and the sub
		// folder that holds it remain. The result is false because the tree is still there.
		EXPECT_FALSE(PlatformFile.DeleteDirectoryRecursively(Project.Path("tree").c_str()));
		EXPECT_EQ(FTestProject::Names(Project.Path("tree")), std::vector<std::string>{"sub"});
		EXPECT_EQ(FTestProject::Names(Project.Path("tree/sub")), std::vector<std::string>{"kept.txt"})
			<< "everything else is deleted all the same";
	}
	// The flag was lifted at the end of the scope, so the same call now finishes the job.
	EXPECT_TRUE(PlatformFile.DeleteDirectoryRecursively(Project.Path("tree").c_str()));
	EXPECT_FALSE(FTestProject::Exists(Project.Path("tree")));
}

TEST(IPlatformFileTest, MoveFileIsOneRename)
{
	FTestProject Project;
	IPlatformFile& PlatformFile = FPlatformFileManager::Get().GetPlatformFile();
	FTestProject::WriteFile(Project.Path("a.db"), "a");
	FTestProject::WriteFile(Project.Path("b.db"), "b");
	FTestProject::WriteFile(Project.Path("folder/inside.db"), "inside");
	FTestProject::WriteFile(Project.Path("full/x"), "x");
	// mkdtemp replaces the X characters in place, so it needs a writable buffer, and Shared then
	// holds the real folder name.
	std::string Shared = "/dev/shm/corv-test-XXXXXX";
	const bool bShared = ::mkdtemp(Shared.data()) != nullptr;

	struct FCase
	{
		const char* Name;
		std::string To;
		std::string From;
		bool bMoved;
	};
	// The rows run in order and build on each other. The first puts "a" into b.db, and the refused
	// moves then use b.db as their source, so its content afterwards shows that a failed move
	// leaves the source intact.
	const FCase Cases[] = {
		{"a file over a file", Project.Path("b.db"), Project.Path("a.db"), true},
		{"a folder, relative", "../../../corvessa/moved", "../../../corvessa/folder", true},
		{"a missing source", Project.Path("c.db"), Project.Path("missing.db"), false},
		{"a file over a folder that holds files", Project.Path("full"), Project.Path("b.db"), false},
		{"into a missing folder", Project.Path("none/b.db"), Project.Path("b.db"), false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(PlatformFile.MoveFile(Case.To.c_str(), Case.From.c_str()), Case.bMoved) << Case.Name;
	}
	EXPECT_EQ(FTestProject::ReadFile(Project.Path("b.db")), "a");
	EXPECT_EQ(FTestProject::ReadFile(Project.Path("moved/inside.db")), "inside");
	// The full listing also proves that a.db and folder are gone under their old names and that
	// the refused moves created neither c.db nor none.
	EXPECT_EQ(FTestProject::Names(Project.ProjectDir()), (std::vector<std::string>{"Binaries", "b.db", "full", "moved"}));
	if (bShared)
	{
		// A rename cannot cross file systems. The call must report that rather than fall back to
		// copying, which would not be one atomic step.
		EXPECT_FALSE(PlatformFile.MoveFile((Shared + "/b.db").c_str(), Project.Path("b.db").c_str()))
			<< "across file systems nothing is copied instead";
		EXPECT_EQ(FTestProject::ReadFile(Project.Path("b.db")), "a");
		std::filesystem::remove_all(Shared);
	}
}

TEST(IPlatformFileTest, FlushFileSystemTakesAnyPathOnIt)
{
	FTestProject Project;
	FTestProject::WriteFile(Project.Path("Saved/f.txt"), "x");
	IPlatformFile& PlatformFile = FPlatformFileManager::Get().GetPlatformFile();
	// The third path does not exist yet and the last is empty. Both must succeed, so a caller can
	// flush before its target has been made.
	for (const std::string& Path :
		{Project.Path("Saved"), Project.Path("Saved/f.txt"), Project.Path("Saved/not/yet/made"), std::string("")})
	{
		EXPECT_TRUE(PlatformFile.FlushFileSystem(Path.c_str())) << Path;
	}
}
