// The staged launcher killed with SIGKILL, as a crash or a power cut ends it: at every request of a first
// install and of a reinstall, at several instants of carrying the user database across a reinstall (the
// copy-out, the clearing of the install root), and in the middle of a large transfer. (The move back puts
// each file back with one rename, too quick to catch from outside: the file-fault test kills the launcher
// just before and just after each of them.) After
// each kill, at most two runs without faults must bring the install back whole: the last one ends with
// status 0, every file is current and byte-exact, the user's database holds what the user left in it, and
// below Saved/ there is nothing but what the update keeps there.
#include "KillableProcess.h"
#include "ReinstallTest.h"

#include "PathScript.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>

namespace
{
namespace fs = std::filesystem;
using corv::tools::PathScript;
using namespace std::chrono_literals;

const std::string CopyFolder = "Saved/DataBase";
// Where a copy-out is made before it is put in place whole, and where temporary files are written.
const std::string CopyBeingMade = "Saved/DataBase.new";
const std::string TemporaryFolder = "Saved/corvessa.tmp";
// The package's large file, by its path below "program/" and below the install root.
const std::string LargeProgramFile = "Wexmoor/Brannoch/Content/Paks/Brannoch-Windows.pak";
constexpr size_t LargeFileBytes = 16 << 20;
// The part of it that arrives before the transfer stalls: more than any buffer on the way holds.
constexpr size_t LargeFilePartBytes = 4 << 20;
// User-database files large enough that copying each takes a while, so that a kill lands inside the copy.
constexpr size_t LargeUserFileBytes = 32 << 20;

// A guard against a launcher that hangs instead of reaching the instant; no kill point comes near it.
constexpr auto KillPointCap = 60s;

// The companion's own logs in its project folder: many small files, so that clearing the install root takes
// a while too.
const std::string CompanionLogs = "Saved/Logs/";
constexpr int32_t CompanionLogFiles = 2000;

// The copy-out, the clearing of the install root after it and the move back at one instant.
struct FCopyOutState
{
	int32_t UserFiles = 0;      // the files of the user's database
	int32_t Copied = 0;         // those of them complete in the copy folder, under their own names
	int32_t BeingCopied = 0;    // anything else there, or a temporary file: a copy still being written
	int32_t CompanionLogs = 0;  // the companion's logs still in the install root, once every file is copied
};

struct FCopyOutInstant
{
	const char* Name;
	std::function<bool(const FCopyOutState&)> Reached;
	// The request that comes only after the instant: held, it keeps a launcher that got past the instant from
	// going further.
	size_t Backstop;
};
}

class FLauncherCrashTest : public FReinstallTest
{
protected:
	void OfferLargeProgramFile()
	{
		WriteNoiseFile(ProgramFileInBucket(LargeProgramFile), LargeFileBytes, 99);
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

	// The first program file is requested after the copy-out and the clearing.
	const size_t FirstProgramFile = 1;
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
