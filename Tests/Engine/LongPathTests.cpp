// A path longer than the system's limit for one path (PATH_MAX, 4,096 bytes) works in every file operation:
// such a file is listed, read, copied from and to, moved and deleted like any other.
#include "HAL/FileManager.h"
#include "HAL/PlatformFileManager.h"
#include "Misc/FileHelper.h"
#include "TestProject.h"

#include <climits>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The test's own access to such paths: the folder that holds the last name of Path, opened name by name
// from "/" (missing folders made on the way when bMake), or -1.
int OpenHoldingFolder(const std::string& Path, bool bMake, std::string& OutName)
{
	// O_PATH gives a handle that serves only as the starting point for the calls below and needs
	// no read permission on the folder. Since each call is handed a single name, the path limit
	// never applies.
	int Folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
	size_t Start = 1;
	// Only names followed by a "/" are opened. For "/a/b/f" the loop opens "a" and then "b", and
	// leaves "f" for OutName. Start begins at 1 to skip the leading slash.
	for (size_t End = Path.find('/', Start); End != std::string::npos && Folder >= 0; End = Path.find('/', Start))
	{
		const std::string Name = Path.substr(Start, End - Start);
		// The result of mkdirat is not looked at, because the folder often exists already; the
		// openat that follows decides.
		if (bMake)
		{
			::mkdirat(Folder, Name.c_str(), 0777);
		}
		// The child is opened before its parent is closed, so at most two descriptors are open. A
		// failure makes Folder -1, which ends the loop and is returned.
		const int Next = ::openat(Folder, Name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
		::close(Folder);
		Folder = Next;
		Start = End + 1;
	}
	OutName = Path.substr(Start);
	return Folder;
}

// An ASSERT needs a function that returns void, and it leaves only this helper: the calling test
// carries on.
void WriteDeep(const std::string& Path, const std::string& Bytes)
{
	std::string Name;
	const int Folder = OpenHoldingFolder(Path, true, Name);
	const int File = ::openat(Folder, Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
	ASSERT_GE(File, 0) << Path;
	ASSERT_EQ(::write(File, Bytes.data(), Bytes.size()), static_cast<ssize_t>(Bytes.size()));
	::close(File);
	::close(Folder);
}

// The bytes of the file, or "(missing)".
std::string ReadDeep(const std::string& Path)
{
	std::string Name;
	const int Folder = OpenHoldingFolder(Path, false, Name);
	const int File = Folder >= 0 ? ::openat(Folder, Name.c_str(), O_RDONLY | O_CLOEXEC) : -1;
	if (Folder >= 0)
	{
		::close(Folder);
	}
	if (File < 0)
	{
		return "(missing)";
	}
	std::string Bytes;
	char Buffer[256];
	for (ssize_t Read; (Read = ::read(File, Buffer, sizeof(Buffer))) > 0;)
	{
		Bytes.append(Buffer, static_cast<size_t>(Read));
	}
	::close(File);
	return Bytes;
}
}

TEST(LongPathTest, FileBeyondThePathLimitIsListedReadCopiedMovedAndDeleted)
{
	FTestProject Project;
	const std::string Root = Project.Path("deep");
	std::string Deep = Root;
	// Each round adds 201 bytes, a slash and a name of 200, which is within the limit of 255 for
	// one name. At most 21 rounds are needed, since 21 times 201 is 4,221, so the names stay
	// within the letters "a" to "u".
	for (char Letter = 'a'; Deep.size() <= 4200; ++Letter)
	{
		Deep += "/" + std::string(200, Letter);
	}
	ASSERT_GT(Deep.size(), static_cast<size_t>(PATH_MAX));
	const std::string File = Deep + "/user.db";
	WriteDeep(File, "the user's records");
	IFileManager& FileManager = IFileManager::Get();
	IPlatformFile& PlatformFile = FPlatformFileManager::Get().GetPlatformFile();

	TArray<FString> Found;
	FileManager.FindFilesRecursive(Found, Root.c_str(), "*", true, false);
	EXPECT_EQ(Found, TArray<FString>{FString(File)});
	TArray<FString> Names;
	FileManager.FindFiles(Names, (Deep + "/*").c_str(), true, false);
	EXPECT_EQ(Names, TArray<FString>{FString("user.db")});
	EXPECT_TRUE(FileManager.DirectoryExists(Deep.c_str()));
	EXPECT_TRUE(PlatformFile.FileExists(File.c_str()));
	FString Text;
	EXPECT_TRUE(FFileHelper::LoadFileToString(Text, File.c_str()));
	EXPECT_EQ(Text.ToStdString(), "the user's records");

	EXPECT_EQ(FileManager.Copy(Project.Path("copy.db").c_str(), File.c_str()), COPY_OK);
	EXPECT_EQ(FTestProject::ReadFile(Project.Path("copy.db")), "the user's records");
	// The folder "more" does not exist yet, so the copy must also create a folder beyond the
	// limit.
	const std::string Back = Deep + "/more/back.db";
	EXPECT_EQ(FileManager.Copy(Back.c_str(), Project.Path("copy.db").c_str()), COPY_OK);
	EXPECT_EQ(ReadDeep(Back), "the user's records");
	EXPECT_TRUE(FFileHelper::SaveStringToFileDurably("saved", (Deep + "/saved.txt").c_str()));
	EXPECT_EQ(ReadDeep(Deep + "/saved.txt"), "saved");
	// The destination comes first and the source second, as the two reads below confirm.
	EXPECT_TRUE(PlatformFile.MoveFile((Deep + "/moved.db").c_str(), Back.c_str()));
	EXPECT_EQ(ReadDeep(Deep + "/moved.db"), "the user's records");
	EXPECT_EQ(ReadDeep(Back), "(missing)");

	EXPECT_TRUE(PlatformFile.DeleteFile(File.c_str()));
	EXPECT_EQ(ReadDeep(File), "(missing)");
	// Root itself is a short path, but the removal has to go down past the limit to reach
	// "saved.txt", "moved.db" and the empty "more".
	EXPECT_TRUE(PlatformFile.DeleteDirectoryRecursively(Root.c_str()));
	EXPECT_FALSE(FTestProject::Exists(Root));
}
