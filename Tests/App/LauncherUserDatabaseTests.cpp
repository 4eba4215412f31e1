// Reinstalls over user databases as users' machines hold them: files that are not data, names that look
// like paths or like the launcher's own temporary files, paths too long to open in one piece, private
// files; and a reinstall that cannot begin.
#include "ReinstallTest.h"
#include "TestFifo.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>

namespace
{
namespace fs = std::filesystem;

struct FUserFile
{
	std::string Below; // the path below the user database folder
	std::string Bytes;
	mode_t Mode;
};

// A file's permission bits (octal) and bytes, as the test compares them.
using FFileState = std::pair<std::string, std::string>;

std::string Octal(mode_t Mode)
{
	char Text[8];
	std::snprintf(Text, sizeof(Text), "%04o", static_cast<unsigned>(Mode & 07777));
	return Text;
}

// Writes File below Folder by descriptor, one folder at a time, so that its path may pass PATH_MAX.
void WriteByDescriptor(const std::string& Folder, const FUserFile& File)
{
	fs::create_directories(Folder);
	int Directory = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	size_t Start = 0;
	for (size_t Slash = File.Below.find('/'); Slash != std::string::npos; Slash = File.Below.find('/', Start))
	{
		const std::string Name = File.Below.substr(Start, Slash - Start);
		::mkdirat(Directory, Name.c_str(), 0755);
		const int Below = ::openat(Directory, Name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		::close(Directory);
		Directory = Below;
		Start = Slash + 1;
	}
	const std::string Name = File.Below.substr(Start);
	const int Descriptor = ::openat(Directory, Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, File.Mode);
	::close(Directory);
	ASSERT_GE(Descriptor, 0) << "cannot write the user file " << File.Below.substr(0, 80) << "...";
	ASSERT_EQ(::write(Descriptor, File.Bytes.data(), File.Bytes.size()), static_cast<ssize_t>(File.Bytes.size()));
	::fchmod(Descriptor, File.Mode);
	::close(Descriptor);
}

// A Unix socket file as a program that listened there and ended leaves it.
void LeaveSocket(const std::string& Path)
{
	sockaddr_un Address{};
	Address.sun_family = AF_UNIX;
	ASSERT_LT(Path.size(), sizeof(Address.sun_path)) << Path;
	std::memcpy(Address.sun_path, Path.c_str(), Path.size() + 1);
	const int Socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	EXPECT_EQ(::bind(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address)), 0) << Path;
	::close(Socket);
}

// Sub-folders deep enough that the file's path passes 4,096 bytes.
std::string DeepPath()
{
	std::string Path;
	for (int Level = 0; Path.size() <= 4096; ++Level)
	{
		Path += "level-" + std::to_string(Level) + "-" + std::string(200, 'x') + "/";
	}
	return Path + "Deep.db";
}

struct FDatabaseCase
{
	const char* Name;
	std::vector<FUserFile> Files;    // besides the user's own UserData.db, which the package ships a default of
	bool bFifoAndSocket = false;     // a companion's FIFO and socket left in the database folder too
};

const FDatabaseCase Cases[] = {
	{"a FIFO and a socket are not data", {{"Harbour.sav", "harbour at dusk\n", 0644}}, true},
	{"a name with a backslash beside a folder of that name",
		{{"a\\b.db", "the file named a\\b.db\n", 0644}, {"a/b.db", "b.db in the folder a\n", 0644}}},
	{"a name like a temporary file's", {{".corv-0123456789abcdef.tmp", "named like a temporary\n", 0644}}},
	{"a path longer than 4,096 bytes", {{DeepPath(), "far down\n", 0644}}},
	{"a private file", {{"Private.db", "for the user's eyes only\n", 0600}}},
};
}

class FLauncherUserDatabaseTest : public FReinstallTest
{
protected:
	// The files in the user database folder (not its folders), with their permission bits and bytes.
	std::map<std::string, FFileState> DatabaseNow() const
	{
		std::map<std::string, FFileState> Files;
		std::error_code Error;
		for (const auto& Entry : fs::directory_iterator(ProjectFile(UserDatabase), Error))
		{
			struct stat Info;
			if (::lstat(Entry.path().c_str(), &Info) != 0 || S_ISDIR(Info.st_mode))
			{
				continue;
			}
			Files[Entry.path().filename().string()] = {
				Octal(Info.st_mode), S_ISREG(Info.st_mode) ? FTestProject::ReadFile(Entry.path()) : "(not a file)"};
		}
		return Files;
	}

	// The program files and assets that are not the user's, as the bucket offers them now.
	std::vector<std::string> InstallNotCurrent() const
	{
		std::vector<std::string> Lines;
		for (const auto& [Installed, FromBucket] : ExpectedInstall())
		{
			const std::string Path = ProjectFile(Installed);
			const bool bUsers = Installed.compare(0, UserDatabase.size(), UserDatabase) == 0;
			if (!bUsers && (!FTestProject::Exists(Path) ||
							   FTestProject::ReadFile(Path) != FTestProject::ReadFile(BucketFile(FromBucket))))
			{
				Lines.push_back("not current " + Installed);
			}
		}
		return Lines;
	}
};

TEST_F(FLauncherUserDatabaseTest, ReinstallBringsEveryRegularUserFileBackFlatWithItsBytesAndMode)
{
	for (const FDatabaseCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		fs::remove_all(ProjectFile("Saved"));
		InstallVersionOne();
		const std::string Database = ProjectFile(UserDatabase);
		std::vector<FUserFile> Files = Case.Files;
		Files.push_back({"UserData.db", "the user's own records\n", 0644});
		std::map<std::string, FFileState> Expected;
		for (const FUserFile& File : Files)
		{
			WriteByDescriptor(Database, File);
			Expected[fs::path(File.Below).filename().string()] = {Octal(File.Mode), File.Bytes};
		}
		std::optional<FTestFifo> Fifo;
		if (Case.bFifoAndSocket)
		{
			Fifo.emplace(Database + "journal.fifo");
			LeaveSocket(Database + "companion.sock");
		}
		OfferVersion("2.0.0");

		const FLauncherRun Reinstall = Run();
		EXPECT_EQ(Reinstall.ExitStatus, 0) << Reinstall.Out << Reinstall.Err;
		EXPECT_EQ(DatabaseNow(), Expected) << "after the reinstall";
		EXPECT_EQ(Described(InstallNotCurrent()), "");
		if (Fifo)
		{
			EXPECT_FALSE(Fifo->WasWaitedOn()) << "the launcher opened the FIFO and waited on it";
		}

		const FLauncherRun Rerun = Run();
		EXPECT_EQ(Rerun.ExitStatus, 0) << Rerun.Out << Rerun.Err;
		EXPECT_EQ(DatabaseNow(), Expected) << "after a run that updates nothing";
	}
}

TEST_F(FLauncherUserDatabaseTest, ReinstallWhileTheMarkerPathIsAFolderKeepsVersionOneUntilTheFolderIsGone)
{
	InstallVersionOne();
	WriteUserDatabase({{"UserData.db", "the user's own records\n"}, {"Slots/Harbour.sav", "harbour at dusk\n"}});
	fs::create_directories(ProjectFile("Saved/corvessa.update"));
	OfferVersionTwo();

	const FLauncherRun Reinstall = Run();
	EXPECT_EQ(Reinstall.ExitStatus, 1) << Reinstall.Out << Reinstall.Err;
	EXPECT_EQ(Described(ChangedSinceStart("Saved/project/")), "") << "the install is no longer 1.0.0 as it was";
	const FLauncherRun Skipped = Run({"-noupdate"});
	EXPECT_EQ(Skipped.ExitStatus, 0) << Skipped.Err;
	EXPECT_EQ(Skipped.Out, "Update skipped; installed package version: 1.0.0\n");

	fs::remove(ProjectFile("Saved/corvessa.update"));
	const FLauncherRun Update = Run();
	EXPECT_EQ(Update.ExitStatus, 0) << Update.Out << Update.Err;
	ExpectWhole("once the folder is gone");
}
