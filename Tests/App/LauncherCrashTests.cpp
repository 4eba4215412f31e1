// The staged launcher killed with SIGKILL, as a crash or a power cut ends it: at every request of a first
// install and of a reinstall, at several instants of carrying the user database across a reinstall (the
// copy-out, the clearing of the install root, the move back), and in the middle of a large transfer. After
// each kill, at most two runs without faults must bring the install back whole: the last one ends with
// status 0, every file is current and byte-exact, the user's database holds what the user left in it, and
// below Saved/ there is nothing but what the update keeps there.
#include "KillableProcess.h"
#include "StagedLauncherTest.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

namespace
{
namespace fs = std::filesystem;
using corv::tools::PathScript;
using namespace std::chrono_literals;

const std::string CompanionProject = "Saved/project/Wexmoor/Brannoch/";
const std::string UserDatabase = CompanionProject + "Saved/Config/DataBase/";
const std::string CopyFolder = "Saved/DataBase";
// Where every write keeps its bytes until they are whole.
const std::string TemporaryFolder = "Saved/corvessa.tmp";
// Where a copy-out is made before it is put in place whole.
const std::string CopyBeingMade = "Saved/DataBase.new";
const std::string LogFile = "Saved/Logs/corvessa.log";
// The install lock may stay on disk after a run.
const std::string LockFile = "Saved/corvessa.lock";
const char* const TopLevelLists[] = {"package_down.json", "DownLoadInfos.json", "DownCompanyInfos.json"};

// The package's large file, by its path below "program/" and below the install root.
const std::string LargeProgramFile = "Wexmoor/Brannoch/Content/Paks/Brannoch-Windows.pak";
constexpr size_t LargeFileBytes = 16 << 20;
// The part of it that arrives before the transfer stalls: more than any buffer on the way holds.
constexpr size_t LargeFilePartBytes = 4 << 20;
// User-database files large enough that copying each takes a while, so that a kill lands inside the copy.
constexpr size_t LargeUserFileBytes = 32 << 20;

// A guard against a launcher that hangs instead of reaching the instant; no kill point comes near it.
constexpr auto KillPointCap = 60s;

using FUserFiles = std::map<std::string, std::string>;

// Large files are written and compared a piece at a time: the launcher is spawned from this process, and a
// child's peak memory figure includes this process's peak (other tests measure the launcher's).
constexpr size_t PieceBytes = 1 << 20;

// A file of Size bytes that no file system stores sparsely and that differ for each seed; made eight bytes
// at a time, so that tens of megabytes cost milliseconds.
void WriteNoiseFile(const std::string& Path, size_t Size, uint64_t Seed)
{
	fs::create_directories(fs::path(Path).parent_path());
	std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
	std::string Piece(PieceBytes, '\0');
	uint64_t State = Seed * 0x9E3779B97F4A7C15ull + 1;
	for (size_t Written = 0; Written < Size; Written += Piece.size())
	{
		Piece.resize(std::min(PieceBytes, Size - Written));
		for (size_t Offset = 0; Offset < Piece.size(); Offset += sizeof(State))
		{
			State ^= State << 13;
			State ^= State >> 7;
			State ^= State << 17;
			std::memcpy(Piece.data() + Offset, &State, std::min(sizeof(State), Piece.size() - Offset));
		}
		Out << Piece;
	}
}

bool SameBytes(const std::string& Path, const std::string& OtherPath)
{
	std::error_code Error;
	std::error_code OtherError;
	if (fs::file_size(Path, Error) != fs::file_size(OtherPath, OtherError) || Error || OtherError)
	{
		return false;
	}
	std::ifstream One(Path, std::ios::binary);
	std::ifstream Other(OtherPath, std::ios::binary);
	std::string OnePiece(PieceBytes, '\0');
	std::string OtherPiece(PieceBytes, '\0');
	while (One && Other)
	{
		One.read(OnePiece.data(), PieceBytes);
		Other.read(OtherPiece.data(), PieceBytes);
		if (One.gcount() != Other.gcount() || OnePiece.compare(0, One.gcount(), OtherPiece, 0, Other.gcount()) != 0)
		{
			return false;
		}
	}
	return One.eof() && Other.eof();
}

// Differences for a failure message, one line each, or counted by kind and folder where a folder has many.
std::string Described(const std::vector<std::string>& Lines)
{
	std::map<std::string, std::vector<std::string>> ByKindAndFolder;
	for (const std::string& Line : Lines)
	{
		ByKindAndFolder[Line.substr(0, Line.find_last_of('/') + 1)].push_back(Line);
	}
	std::string Text;
	for (const auto& [KindAndFolder, Group] : ByKindAndFolder)
	{
		if (Group.size() > 3)
		{
			Text += KindAndFolder + " (" + std::to_string(Group.size()) + " files)\n";
			continue;
		}
		for (const std::string& Line : Group)
		{
			Text += Line + "\n";
		}
	}
	return Text;
}

nlohmann::json ReadJson(const std::string& Path)
{
	return nlohmann::json::parse(FTestProject::ReadFile(Path));
}

// The companion's own logs in its project folder: many small files, so that clearing the install root takes
// a while too.
const std::string CompanionLogs = "Saved/Logs/";
constexpr int32_t CompanionLogFiles = 2000;

// The copy-out, the clearing of the install root after it and the move back at one instant.
struct FCopyOutState
{
	int32_t UserFiles = 0;      // the files of the user's database
	int32_t Copied = 0;         // those of them complete in the copy folder, under their own names
	int32_t BeingCopied = 0;    // anything else in the copy folder, and any temporary file: a copy being written
	int32_t CompanionLogs = 0;  // the companion's logs still in the install root, once every file is copied
	int32_t OwnFiles = 0;       // the user's files that the package does not bring too
	int32_t OwnFilesBack = 0;   // those of them in the install root again, once every program file is requested
};

struct FCopyOutInstant
{
	const char* Name;
	std::function<bool(const FCopyOutState&)> Reached;
	// The request that comes only after the instant: held, it keeps a launcher that got past the instant from
	// going further.
	size_t Backstop;
};

const std::string PackageTail = "\ncorvessa test package ";

// For a failure message: the version of the test package whose file Path is, if it is one.
std::string PackageVersionNote(const std::string& Path)
{
	constexpr std::streamoff TailBytes = 64;
	std::ifstream In(Path, std::ios::binary | std::ios::ate);
	In.seekg(std::max<std::streamoff>(0, static_cast<std::streamoff>(In.tellg()) - TailBytes));
	const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
	const size_t Tail = Bytes.rfind(PackageTail);
	if (Tail == std::string::npos)
	{
		return {};
	}
	const size_t Version = Tail + PackageTail.size();
	return " (the file of package " + Bytes.substr(Version, Bytes.find('\n', Version) - Version) + ")";
}
}

class FLauncherCrashTest : public FStagedLauncherTest
{
protected:
	void SetUp() override
	{
		FStagedLauncherTest::SetUp();
		const nlohmann::json Package = ReadJson(PackageListInBucket());
		for (const auto& Entry : Package["List"])
		{
			const std::string Url = Entry["Down_Url"];
			OriginalProgramFiles[Url] = FTestProject::ReadFile(ProgramFileInBucket(Url));
		}
	}

	// The bucket offers the package as Version: its list names the version, and every program file's bytes
	// end in it, so that a file of another version differs.
	void OfferVersion(const std::string& Version)
	{
		nlohmann::json Package = ReadJson(PackageListInBucket());
		Package["version_number"] = Version;
		FTestProject::WriteFile(PackageListInBucket(), Package.dump(2));
		for (const auto& [Url, Bytes] : OriginalProgramFiles)
		{
			FTestProject::WriteFile(ProgramFileInBucket(Url), Bytes + PackageTail + Version + "\n");
		}
	}

	void OfferLargeProgramFile()
	{
		WriteNoiseFile(ProgramFileInBucket(LargeProgramFile), LargeFileBytes, 99);
	}

	// The start of a reinstall, in two steps: version 1.0.0 installed (the test then writes the user's data
	// into it), and the bucket offering 2.0.0.
	void InstallVersionOne()
	{
		OfferVersion("1.0.0");
		ASSERT_EQ(Run().ExitStatus, 0) << "installing 1.0.0";
	}

	void OfferVersionTwo()
	{
		OfferVersion("2.0.0");
		KeepStart();
	}

	void WriteUserDatabase(const FUserFiles& UserFiles) const
	{
		for (const auto& [Name, Bytes] : UserFiles)
		{
			FTestProject::WriteFile(ProjectFile(UserDatabase + Name), Bytes);
		}
	}

	// Keeps Saved/ as it is now aside (nothing, before a first install): each kill point starts from it.
	void KeepStart()
	{
		fs::remove_all(StartDir());
		fs::create_directories(StartDir());
		if (fs::exists(ProjectFile("Saved")))
		{
			fs::copy(ProjectFile("Saved"), StartDir() + "Saved", fs::copy_options::recursive);
		}
		UserDatabaseFiles.clear();
		std::error_code Error;
		for (const auto& Entry : fs::directory_iterator(StartDir() + UserDatabase, Error))
		{
			UserDatabaseFiles.insert(Entry.path().filename().string());
		}
		OwnUserFiles = UserDatabaseFiles;
		for (const auto& [Installed, FromBucket] : ExpectedInstall())
		{
			if (Installed.compare(0, UserDatabase.size(), UserDatabase) == 0)
			{
				OwnUserFiles.erase(Installed.substr(UserDatabase.size()));
			}
		}
	}

	void RestoreStart()
	{
		fs::remove_all(ProjectFile("Saved"));
		if (fs::exists(StartDir() + "Saved"))
		{
			fs::copy(StartDir() + "Saved", ProjectFile("Saved"), fs::copy_options::recursive);
		}
	}

	// A run without a kill from the start: it must succeed, and it tells the requests of one whole run.
	std::vector<std::string> ReferenceRun(const std::string& Scenario)
	{
		RestoreStart();
		Server.ClearRequests();
		const FLauncherRun Reference = Run();
		EXPECT_EQ(Reference.ExitStatus, 0) << Scenario << ", without a kill:\n" << Reference.Out << Reference.Err;
		ExpectWhole(Scenario + ", without a kill");
		return Server.RequestedPaths();
	}

	void KillAtEveryRequest(const std::string& Scenario)
	{
		const std::vector<std::string> Requests = ReferenceRun(Scenario);
		ASSERT_FALSE(Requests.empty());
		for (size_t Index = 0; Index < Requests.size(); ++Index)
		{
			RestoreStart();
			const std::string KillPoint =
				Scenario + ", killed waiting for request " + std::to_string(Index) + " (" + Requests[Index] + ")";
			Server.ClearRequests();
			Server.HoldRequest(Index);
			if (RunAndKill([this] { return Server.WaitForHolding(1ms); }, KillPoint))
			{
				ExpectRecovered(KillPoint);
			}
		}
	}

	// Starts the launcher, kills it once InstantCame says so, and lets the server go on. False when the
	// launcher ended by itself first (a failure of the kill point).
	bool RunAndKill(const std::function<bool()>& InstantCame, const std::string& KillPoint)
	{
		FKillableProcess Launcher(Executable(), {EndpointOption(Server.Port())});
		EXPECT_TRUE(Launcher.IsStarted()) << KillPoint;
		Launcher.LowerPriority();
		const auto Cap = std::chrono::steady_clock::now() + KillPointCap;
		bool bKilled = false;
		while (Launcher.IsStarted() && !bKilled)
		{
			if (InstantCame())
			{
				Launcher.Kill();
				bKilled = true;
			}
			else if (Launcher.HasEnded())
			{
				ADD_FAILURE() << KillPoint << ": the launcher ended with status " << Launcher.ExitStatus()
							  << " before the instant came";
				break;
			}
			else if (std::chrono::steady_clock::now() > Cap)
			{
				ADD_FAILURE() << KillPoint << ": the instant never came";
				break;
			}
		}
		Server.ReleaseHeld();
		Server.ClearScripts();
		return bKilled;
	}

	// Runs without faults: a second run only when the first did not end with status 0. The run that ends the
	// recovery must leave the install whole.
	void ExpectRecovered(const std::string& KillPoint)
	{
		FLauncherRun Rerun = Run();
		const bool bSecond = Rerun.ExitStatus != 0;
		if (bSecond)
		{
			Rerun = Run();
		}
		const std::string After = KillPoint + ", then " + (bSecond ? "two runs" : "one run");
		EXPECT_EQ(Rerun.ExitStatus, 0) << After << ":\n" << Rerun.Out << Rerun.Err;
		ExpectWhole(After);
	}

	void ExpectWhole(const std::string& When) const
	{
		const std::vector<std::string> Lines = Differences();
		EXPECT_TRUE(Lines.empty()) << When << ":\n" << Described(Lines);
	}

	// Everything below Saved/ that differs from a whole, current install, one line per path: "missing",
	// "differs" (not the bytes it must hold), "stray" (nothing of the install), "left" (the copy folder).
	std::vector<std::string> Differences() const
	{
		const std::map<std::string, std::string> Expected = ExpectedSources();
		std::vector<std::string> Lines;
		std::set<std::string> Seen;
		std::error_code Error;
		for (auto It = fs::recursive_directory_iterator(ProjectFile("Saved"), Error);
			 It != fs::recursive_directory_iterator(); It.increment(Error))
		{
			const std::string Path = fs::path(It->path()).lexically_relative(Project.ProjectDir()).generic_string();
			if (It->symlink_status().type() == fs::file_type::directory)
			{
				if (Path == CopyFolder)
				{
					Lines.push_back("left " + Path + "/");
				}
				continue;
			}
			Seen.insert(Path);
			const auto Found = Expected.find(Path);
			if (Found != Expected.end())
			{
				const bool bRegular = It->symlink_status().type() == fs::file_type::regular;
				if (!bRegular || !SameBytes(It->path(), Found->second))
				{
					Lines.push_back("differs " + Path + PackageVersionNote(It->path()));
				}
			}
			else if (Path != LogFile && Path != LockFile)
			{
				Lines.push_back("stray " + Path);
			}
		}
		for (const auto& [Path, Source] : Expected)
		{
			if (Seen.count(Path) == 0)
			{
				Lines.push_back("missing " + Path);
			}
		}
		if (Seen.count(LogFile) == 0)
		{
			Lines.push_back("missing " + LogFile);
		}
		return Lines;
	}

	// Each file a whole install holds below the project folder, with the file whose bytes it must hold: the
	// offered package, the assets and lists of the bucket, and the user's database as it was at the start.
	std::map<std::string, std::string> ExpectedSources() const
	{
		std::map<std::string, std::string> Sources;
		for (const auto& [Installed, FromBucket] : ExpectedInstall())
		{
			Sources[Installed] = BucketFile(FromBucket);
		}
		for (const char* List : TopLevelLists)
		{
			Sources["Saved/Config/Down/" + std::string(List)] = BucketFile(BucketPath("json/") + List);
		}
		const nlohmann::json Companies = ReadJson(BucketFile(BucketPath("json/DownCompanyInfos.json")));
		for (const auto& Company : Companies["List"])
		{
			const std::string List = std::to_string(Company["Company_ID"].get<int>()) + "/DownLoadCompanyInfos.json";
			Sources[CompanionProject + "Saved/Config/User/" + List] = BucketFile(BucketPath("json/" + List));
		}
		for (const std::string& Name : UserDatabaseFiles)
		{
			Sources[UserDatabase + Name] = StartDir() + UserDatabase + Name;
		}
		return Sources;
	}

	FCopyOutState CopyOutState() const
	{
		FCopyOutState State;
		State.UserFiles = static_cast<int32_t>(UserDatabaseFiles.size());
		for (const std::string& Folder : {CopyBeingMade, CopyFolder})
		{
			for (const std::string& Name : EntriesIn(Folder))
			{
				++(UserDatabaseFiles.count(Name) != 0 ? State.Copied : State.BeingCopied);
			}
		}
		State.BeingCopied += static_cast<int32_t>(EntriesIn(TemporaryFolder).size());
		// The clearing comes only after the copy-out, and listing the logs is the slow part of a look.
		if (State.Copied == State.UserFiles)
		{
			State.CompanionLogs = static_cast<int32_t>(EntriesIn(CompanionProject + CompanionLogs).size());
		}
		State.OwnFiles = static_cast<int32_t>(OwnUserFiles.size());
		// Once every program file is requested, the install root has been cleared: a file of the user's own is
		// there again only through the move.
		if (Server.RequestedPaths().size() > OriginalProgramFiles.size())
		{
			for (const std::string& Name : OwnUserFiles)
			{
				State.OwnFilesBack += fs::exists(ProjectFile(UserDatabase + Name)) ? 1 : 0;
			}
		}
		return State;
	}

	// The names in a folder below the project folder; none when it is not there.
	std::vector<std::string> EntriesIn(const std::string& Folder) const
	{
		std::vector<std::string> Names;
		std::error_code Error;
		for (auto It = fs::directory_iterator(ProjectFile(Folder), Error); It != fs::directory_iterator();
			 It.increment(Error))
		{
			Names.push_back(It->path().filename().string());
		}
		return Names;
	}

	// The size of the largest temporary file: a body on its way to its target.
	uintmax_t LargestTemporary() const
	{
		uintmax_t Largest = 0;
		std::error_code Error;
		for (const auto& Entry : fs::directory_iterator(ProjectFile(TemporaryFolder), Error))
		{
			if (Entry.is_regular_file(Error))
			{
				Largest = std::max(Largest, Entry.file_size(Error));
			}
		}
		return Largest;
	}

	void KillMidTransferOfTheLargeFile(const std::string& Scenario)
	{
		RestoreStart();
		const std::string KillPoint = Scenario + ", killed with " + std::to_string(LargeFilePartBytes) + " of " +
			std::to_string(LargeFileBytes) + " bytes of " + LargeProgramFile + " received";
		Server.Script(BucketPath("program/" + LargeProgramFile), PathScript::HeldBody(LargeFilePartBytes));
		// Once the part is sent, the kill waits a moment for it to reach the disk, where a launcher that keeps
		// bodies on disk puts it (one that keeps them in memory puts nothing there).
		std::optional<std::chrono::steady_clock::time_point> HeldSince;
		const auto bPartArrived = [&] {
			if (!HeldSince && Server.WaitForHolding(1ms))
			{
				HeldSince = std::chrono::steady_clock::now();
			}
			return HeldSince && (LargestTemporary() >= LargeFilePartBytes ||
									std::chrono::steady_clock::now() > *HeldSince + 2s);
		};
		if (RunAndKill(bPartArrived, KillPoint))
		{
			ExpectRecovered(KillPoint);
		}
	}

	std::string StartDir() const { return Project.Root() + "start/"; }
	std::string PackageListInBucket() const { return BucketFile(BucketPath("json/package_down.json")); }
	std::string ProgramFileInBucket(const std::string& Url) const { return BucketFile(BucketPath("program/" + Url)); }

	std::map<std::string, std::string> OriginalProgramFiles;
	// The names of the user's database files at the start.
	std::set<std::string> UserDatabaseFiles;
	// Those of them that the package does not bring too.
	std::set<std::string> OwnUserFiles;
};

TEST_F(FLauncherCrashTest, FirstInstallKilledAtAnyRequestIsWholeAfterARerun)
{
	KeepStart();
	KillAtEveryRequest("first install");
}

TEST_F(FLauncherCrashTest, ReinstallKilledAtAnyRequestIsWholeAfterARerunAndKeepsTheUserDatabase)
{
	InstallVersionOne();
	WriteUserDatabase({{"UserData.db", "the user's own records\n"}, {"Harbour.sav", "harbour at dusk, slot 3\n"},
		{"Settings.json", "{\"volume\": 7}\n"}});
	OfferVersionTwo();
	KillAtEveryRequest("reinstall 1.0.0 -> 2.0.0");
}

TEST_F(FLauncherCrashTest, ReinstallKilledWhileTheUserDatabaseIsCarriedAcrossIsWholeAfterARerun)
{
	InstallVersionOne();
	uint64_t Seed = 0;
	for (const char* Name : {"UserData.db", "Harbour.sav", "Ledger.db"})
	{
		WriteNoiseFile(ProjectFile(UserDatabase + Name), LargeUserFileBytes, ++Seed);
	}
	// What the companion wrote besides its database; a reinstall does not keep it.
	for (int32_t Index = 0; Index < CompanionLogFiles; ++Index)
	{
		const std::string Log = CompanionProject + CompanionLogs + "Brannoch-" + std::to_string(Index) + ".log";
		FTestProject::WriteFile(ProjectFile(Log), "session " + std::to_string(Index) + "\n");
	}
	OfferVersionTwo();

	// The first program file is requested after the copy-out and the clearing, the necessary-asset list after
	// the move back.
	const size_t FirstProgramFile = 1;
	const size_t NecessaryList = 1 + OriginalProgramFiles.size();
	const std::vector<FCopyOutInstant> Instants = {
		{"the first file being copied", [](const FCopyOutState& State)
			{ return State.Copied == 0 && State.BeingCopied > 0; }, FirstProgramFile},
		{"one file copied, the next being copied", [](const FCopyOutState& State)
			{ return State.Copied == 1 && State.BeingCopied > 0; }, FirstProgramFile},
		{"the last file being copied", [](const FCopyOutState& State)
			{ return State.Copied == State.UserFiles - 1 && State.BeingCopied > 0; }, FirstProgramFile},
		{"every file copied", [](const FCopyOutState& State) { return State.Copied == State.UserFiles; },
			FirstProgramFile},
		{"the install root being cleared", [](const FCopyOutState& State)
			{
				return State.Copied == State.UserFiles && State.CompanionLogs > 0 &&
					State.CompanionLogs < CompanionLogFiles;
			},
			FirstProgramFile},
		{"the user database being moved back", [](const FCopyOutState& State)
			{
				return State.Copied == State.UserFiles && State.OwnFilesBack > 0 && State.OwnFilesBack < State.OwnFiles;
			},
			NecessaryList},
	};
	for (const FCopyOutInstant& Instant : Instants)
	{
		RestoreStart();
		const std::string KillPoint = std::string("reinstall 1.0.0 -> 2.0.0, killed with ") + Instant.Name;
		Server.ClearRequests();
		Server.HoldRequest(Instant.Backstop);
		bool bCaught = false;
		const bool bKilled = RunAndKill(
			[&] {
				bCaught = Instant.Reached(CopyOutState());
				return bCaught || Server.WaitForHolding(0ms);
			},
			KillPoint);
		EXPECT_TRUE(bCaught) << KillPoint << ": the launcher went past the instant before it was seen";
		if (bKilled)
		{
			ExpectRecovered(KillPoint);
		}
	}
}

TEST_F(FLauncherCrashTest, FirstInstallKilledMidTransferOfALargeFileIsWholeAfterARerun)
{
	OfferLargeProgramFile();
	KeepStart();
	KillMidTransferOfTheLargeFile("first install");
}

TEST_F(FLauncherCrashTest, ReinstallKilledMidTransferOfALargeFileIsWholeAfterARerun)
{
	InstallVersionOne();
	WriteUserDatabase({{"UserData.db", "the user's own records\n"}});
	OfferVersionTwo();
	OfferLargeProgramFile();
	KillMidTransferOfTheLargeFile("reinstall 1.0.0 -> 2.0.0");
}
