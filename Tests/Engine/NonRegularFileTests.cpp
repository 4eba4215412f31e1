// Only regular files are read: a FIFO, a socket, a device or a folder fails at once, never waits.
#include "HAL/FileManager.h"
#include "HAL/PlatformFileManager.h"
#include "Misc/FileHelper.h"
#include "TestFifo.h"
#include "TestProject.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
// A listening-less Unix socket file at Path, open for the test's lifetime.
class FSocketFile
{
public:
	explicit FSocketFile(const std::string& Path) : Socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
	{
		sockaddr_un Address = {};
		Address.sun_family = AF_UNIX;
		// The struct is zeroed and its last byte is left out of the copy, so the path ends with a
		// null. The whole path has to fit in what remains of sun_path.
		Path.copy(Address.sun_path, sizeof(Address.sun_path) - 1);
		if (Socket < 0 || ::bind(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address)) != 0)
		{
			// A constructor has no result to return, so the failure is recorded here and the test
			// goes on to its end.
			ADD_FAILURE() << "cannot make the socket " << Path;
		}
	}
	// Closing the socket does not remove its name from the disk; the file remains in the project
	// folder.
	~FSocketFile() { ::close(Socket); }
	// A copy would hold the same descriptor and close it a second time.
	FSocketFile(const FSocketFile&) = delete;
	FSocketFile& operator=(const FSocketFile&) = delete;

private:
	int Socket;
};
}

TEST(NonRegularFileTest, LoadsAndCopiesFailAtOnce)
{
	FTestProject Project;
	const FTestFifo Fifo(Project.Path("kinds/fifo"));
	// bind creates the socket's file but no folders, so "kinds" must exist by now; the FIFO is
	// therefore made first.
	const FSocketFile Socket(Project.Path("kinds/socket"));
	std::filesystem::create_directories(Project.Path("kinds/folder"));
	std::filesystem::create_symlink(Project.Path("kinds/fifo"), Project.Path("kinds/link-to-fifo"));

	// The two devices fail in different ways if they are read: /dev/zero never ends, and /dev/null
	// looks like an empty file that loaded well. The link shows that the type of its target
	// counts.
	for (const std::string& Path : {Project.Path("kinds/fifo"), Project.Path("kinds/link-to-fifo"), Project.Path("kinds/socket"),
			 std::string("/dev/null"), std::string("/dev/zero"), Project.Path("kinds/folder")})
	{
		// Both outputs start filled, so the checks show that a refused load empties them.
		FString Text("stale");
		EXPECT_FALSE(FFileHelper::LoadFileToString(Text, Path.c_str())) << Path;
		EXPECT_TRUE(Text.IsEmpty()) << Path;
		TArray<uint8> Bytes{1, 2};
		EXPECT_FALSE(FFileHelper::LoadFileToArray(Bytes, Path.c_str())) << Path;
		EXPECT_TRUE(Bytes.IsEmpty()) << Path;

		// The copy takes the last name of its source, so "/dev/zero" would become "copies/zero".
		// It must not exist afterwards, not even empty.
		const std::string Copy = Project.Path("copies/" + std::filesystem::path(Path).filename().string());
		EXPECT_EQ(IFileManager::Get().Copy(Copy.c_str(), Path.c_str()), COPY_Fail) << Path;
		EXPECT_FALSE(FTestProject::Exists(Copy)) << Path;
	}
	EXPECT_FALSE(Fifo.WasWaitedOn()) << "a FIFO was opened for reading and waited for a writer";
}

TEST(NonRegularFileTest, FileExistsOnlyForRegularFiles)
{
	FTestProject Project;
	const FTestFifo Fifo(Project.Path("kinds/fifo"));
	const FSocketFile Socket(Project.Path("kinds/socket"));
	FTestProject::WriteFile(Project.Path("kinds/file"), "x");
	std::filesystem::create_directories(Project.Path("kinds/folder"));
	std::filesystem::create_symlink(Project.Path("kinds/file"), Project.Path("kinds/link-to-file"));
	std::filesystem::create_symlink(Project.Path("kinds/fifo"), Project.Path("kinds/link-to-fifo"));
	std::filesystem::create_symlink(Project.Path("kinds/gone"), Project.Path("kinds/dangling"));

	struct FCase
	{
		std::string Path;
		bool bExists;
	};
	// Links are judged by what they lead to, so the one to a file passes while the one to the FIFO
	// and the dangling one do not. The last row uses a regular file as if it were a folder, which
	// must give false like any missing path.
	const FCase Cases[] = {
		{Project.Path("kinds/file"), true},
		{"../../../corvessa/kinds/file", true},
		{Project.Path("kinds/link-to-file"), true},
		{Project.Path("kinds/fifo"), false},
		{Project.Path("kinds/link-to-fifo"), false},
		{Project.Path("kinds/socket"), false},
		{"/dev/null", false},
		{Project.Path("kinds/folder"), false},
		{Project.Path("kinds/dangling"), false},
		{Project.Path("kinds/missing"), false},
		{Project.Path("kinds/file/below"), false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FPlatformFileManager::Get().GetPlatformFile().FileExists(Case.Path.c_str()), Case.bExists) << Case.Path;
	}
	// Asking whether a file exists has to find out its type without opening the FIFO for a read
	// that waits.
	EXPECT_FALSE(Fifo.WasWaitedOn());
}
