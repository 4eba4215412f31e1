// The staged launcher during a reinstall with one file operation below Saved/ gone wrong: each rename,
// deletion, creation and flush that a reinstall performs, in turn, fails with an I/O error or a full disk,
// or the launcher is killed just before or just after it. After each, at most two runs without faults must
// bring the install back whole, with the user's database as the user left it; and a faulted run never
// reports success while a file of the user's is not in its place.
#include "FileFaultVariables.h"
#include "ReinstallTest.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

namespace
{
namespace fs = std::filesystem;

// A file operation as the fault library names it.
struct FFileOperation
{
	std::string Kind;
	std::string Path;
	int Occurrence = 0;

	bool operator==(const FFileOperation&) const = default;
};

struct FFileFault
{
	const char* Name;   // the test's name suffix
	const char* Action; // the library's word for it
	const char* Said;   // for failure messages
};

const FFileFault Faults[] = {
	{"IoError", FileFaultVariables::FailWithIoError, "failed with EIO"},
	{"NoSpace", FileFaultVariables::FailWithNoSpace, "failed with ENOSPC"},
	{"KillBefore", FileFaultVariables::KillBefore, "killed just before it"},
	{"KillAfter", FileFaultVariables::KillAfter, "killed just after it"},
};

void PrintTo(const FFileFault& Fault, std::ostream* Out)
{
	*Out << Fault.Said;
}

// The bucket cut down to a few files of each phase, so that a run costs little: three program files (one
// the default of a user database file), one necessary asset, one company with one asset.
const std::set<std::string> ProgramFiles = {
	"Wexmoor/Brannoch.exe", "Wexmoor/Brannoch/Config/DefaultGame.ini",
	"Wexmoor/Brannoch/Saved/Config/DataBase/UserData.db"};
const std::string NecessaryAsset = "Body.fnt";
const int Company = 202;

// The user's database: a file the package brings a default of, files of its own, one in a sub-folder.
const std::map<std::string, std::string> UserFiles = {
	{"UserData.db", "the user's own records\n"},
	{"Harbour.sav", "harbour at dusk, slot 3\n"},
	{"Slots/Quay.sav", "quay at dawn, slot 1\n"},
};

std::vector<FFileOperation> ReadRecord(const std::string& Path)
{
	std::vector<FFileOperation> Operations;
	std::istringstream Lines(FTestProject::Exists(Path) ? FTestProject::ReadFile(Path) : std::string());
	for (std::string Line; std::getline(Lines, Line);)
	{
		const size_t KindEnd = Line.find('\t');
		const size_t PathEnd = Line.rfind('\t');
		if (KindEnd == std::string::npos || PathEnd == KindEnd)
		{
			continue;
		}
		Operations.push_back({Line.substr(0, KindEnd), Line.substr(KindEnd + 1, PathEnd - KindEnd - 1),
			std::atoi(Line.c_str() + PathEnd + 1)});
	}
	return Operations;
}

// The sanitizer runtime insists on coming first in the library order unless told otherwise; without the
// sanitizer the option is not read.
std::string SanitizerOptions()
{
	const char* Current = std::getenv("ASAN_OPTIONS");
	return std::string("ASAN_OPTIONS=") + (Current && *Current ? std::string(Current) + ":" : "") +
		"verify_asan_link_order=0";
}
}

class FLauncherFileFaultTest : public FReinstallTest, public ::testing::WithParamInterface<FFileFault>
{
protected:
	void SetUp() override
	{
		FReinstallTest::SetUp();
		KeepListed(PackageListInBucket(),
			[](const nlohmann::json& Entry) { return ProgramFiles.count(Entry["Down_Url"]) != 0; });
		std::erase_if(OriginalProgramFiles, [](const auto& File) { return ProgramFiles.count(File.first) == 0; });
		KeepListed(BucketFile(BucketPath("json/DownLoadInfos.json")),
			[](const nlohmann::json& Entry) { return Entry["SelfName"] == NecessaryAsset; });
		FTestProject::WriteFile(BucketFile(BucketPath("json/DownCompanyInfos.json")),
			nlohmann::json{{"List", {{{"Company_ID", Company}}}}}.dump(2));
	}

	// Keeps only the entries of a list in the bucket that bKept says.
	static void KeepListed(const std::string& ListFile, const std::function<bool(const nlohmann::json&)>& bKept)
	{
		nlohmann::json List = ReadJson(ListFile);
		nlohmann::json Kept = nlohmann::json::array();
		for (const auto& Entry : List["List"])
		{
			if (bKept(Entry))
			{
				Kept.push_back(Entry);
			}
		}
		List["List"] = Kept;
		FTestProject::WriteFile(ListFile, List.dump(2));
	}

	// The variables of a launcher run under the fault library: its operations recorded to RecordFile, and
	// Operation faulted when there is one.
	std::vector<std::string> FaultEnvironment(const std::string& RecordFile, const FFileOperation* Operation) const
	{
		const auto Assigned = [](const char* Name, const std::string& Value)
		{ return std::string(Name) + "=" + Value; };
		std::vector<std::string> Environment = {Assigned("LD_PRELOAD", CORV_FILE_FAULTS_LIBRARY), SanitizerOptions(),
			Assigned(FileFaultVariables::Below, Watched()), Assigned(FileFaultVariables::Record, RecordFile)};
		if (Operation)
		{
			Environment.push_back(Assigned(FileFaultVariables::Kind, Operation->Kind));
			Environment.push_back(Assigned(FileFaultVariables::Path, Operation->Path));
			Environment.push_back(Assigned(FileFaultVariables::Occurrence, std::to_string(Operation->Occurrence)));
			Environment.push_back(Assigned(FileFaultVariables::Action, GetParam().Action));
		}
		return Environment;
	}

	FLauncherRun RunUnderFaults(const std::string& RecordFile, const FFileOperation* Operation) const
	{
		fs::remove(RecordFile);
		return RunProcess(Executable(), {EndpointOption(Server.Port())}, FaultEnvironment(RecordFile, Operation));
	}

	// A run without a fault from the start: it must succeed, and it tells the operations of one whole run.
	std::vector<FFileOperation> ReferenceOperations()
	{
		RestoreStart();
		const FLauncherRun Reference = RunUnderFaults(RecordFile(), nullptr);
		EXPECT_EQ(Reference.ExitStatus, 0) << "the reinstall without a fault:\n" << Reference.Out << Reference.Err;
		ExpectWhole("the reinstall without a fault");
		return ReadRecord(RecordFile());
	}

	// For failure messages, e.g. "the 2nd rename to Saved/Config/Down/package_down.json".
	std::string Named(const FFileOperation& Operation) const
	{
		const std::string Below = fs::path(Operation.Path).lexically_relative(ProjectDir()).generic_string();
		const std::string Target = Operation.Kind == FileFaultVariables::Rename ? " to " : " of ";
		return "the " + Ordinal(Operation.Occurrence) + " " + Operation.Kind + Target + Below;
	}

	static std::string Ordinal(int Number)
	{
		const int Tens = Number % 100;
		const char* Suffix = Tens >= 11 && Tens <= 13 ? "th"
			: Number % 10 == 1                        ? "st"
			: Number % 10 == 2                        ? "nd"
			: Number % 10 == 3                        ? "rd"
													  : "th";
		return std::to_string(Number) + Suffix;
	}

	std::string ProjectDir() const { return fs::weakly_canonical(Project.ProjectDir()).string(); }
	std::string Watched() const { return ProjectDir() + "/Saved"; }
	std::string RecordFile() const { return Project.Root() + "operations.txt"; }
};

TEST_P(FLauncherFileFaultTest, ReinstallWithAnyFileOperationFaultedKeepsTheUserDatabaseAndIsWholeAfterARerun)
{
	InstallVersionOne();
	WriteUserDatabase(UserFiles);
	OfferVersionTwo();
	const std::vector<FFileOperation> Operations = ReferenceOperations();
	ASSERT_FALSE(Operations.empty()) << "the fault library recorded nothing";

	for (const FFileOperation& Operation : Operations)
	{
		RestoreStart();
		const std::string Point = "reinstall 1.0.0 -> 2.0.0, " + Named(Operation) + " " + GetParam().Said;
		const FLauncherRun Faulted = RunUnderFaults(RecordFile(), &Operation);
		const std::vector<FFileOperation> Performed = ReadRecord(RecordFile());
		EXPECT_NE(std::find(Performed.begin(), Performed.end(), Operation), Performed.end())
			<< Point << ": the faulted run never came to that operation (status " << Faulted.ExitStatus << ")";
		if (Faulted.ExitStatus == 0)
		{
			const std::vector<std::string> NotInPlace = UserFilesNotInPlace();
			EXPECT_TRUE(NotInPlace.empty()) << Point << ": the run ended with status 0 while\n"
											<< Described(NotInPlace) << Faulted.Out << Faulted.Err;
		}
		ExpectRecovered(Point);
	}
}

INSTANTIATE_TEST_SUITE_P(EveryFault, FLauncherFileFaultTest, ::testing::ValuesIn(Faults),
	[](const ::testing::TestParamInfo<FFileFault>& Info) { return std::string(Info.param.Name); });
