// The staged launcher, run as a separate process exactly as a user runs it, on loopback:
//   - 2,000 program files of 4 KiB on a first run (new version, every file fetched), beside one curl process
//     fetching the same URLs one after another into files (-K with a url/output pair per file);
//   - one 1 GiB and one 4 GiB program file, beside curl -o (the 4 GiB one only where the disk has room);
//   - a second run that changes nothing, over 10,000 and then 20,000 necessary assets in one folder;
//   - reruns that change nothing, by turns over two installs: 2,000 and 4,000 program files in one folder,
//     and 1 and 40 program entries in the folder above 50,000 assets;
//   - a reinstall that carries a 540 MB user database of 10,005 files across, beside one cp -a of it;
//   - -status on an X server of its own under openbox, alone and among 100 and 500 windows of another program.
// Each launcher run gets a fresh copy of the staged tree (executable and Config/) in a temporary folder, so
// no run finds another's Saved/; the reruns share the one tree their first run installed, which a run that
// changes nothing leaves as it found it. Every process is timed by wall clock from fork to wait4, and its
// peak resident memory is the ru_maxrss wait4 reports for it. The bucket server runs in this process and
// serves both sides. Each side runs once untimed, then three times (by turns beside curl); medians compare.
// With arguments, only the scenarios they name run: first-run, rerun, status.
#include "BucketServer.h"
#include "OtherProgramWindows.h"
#include "PrivateXServer.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr const char* BasePath = "Wexmoor/Windows/";
constexpr const char* AssetFolder = "assets";
constexpr int Rounds = 3;
// What the launcher is held to beside curl: its time, and its peak memory whatever the file's size.
constexpr double TimeRatioTarget = 1.2;
constexpr double PeakMiBTarget = 64.0;
// -status among many windows beside -status alone.
constexpr double StatusAmongWindowsTarget = 2.0;
constexpr uint64_t GiB = uint64_t(1) << 30;
// The 4 GiB case holds the bucket's copy and one fetched copy at a time, with room to spare.
constexpr uint64_t HugeFileFreeBytes = 10 * GiB;
// A run that goes past this is ended by SIGALRM and counts as failed; no loopback run comes near it.
constexpr unsigned ChildTimeLimitSeconds = 600;

struct FFile
{
	std::string Name;
	uint64_t Size = 0;
};

struct FRun
{
	double Seconds = 0.0;
	long PeakKiB = 0; // ru_maxrss of the child
	bool bSucceeded = false;
};

// An open file descriptor, closed when the owner goes.
class FFileDescriptor
{
public:
	explicit FFileDescriptor(int InDescriptor) : Descriptor(InDescriptor) {}
	~FFileDescriptor()
	{
		if (Descriptor >= 0)
		{
			::close(Descriptor);
		}
	}
	FFileDescriptor(const FFileDescriptor&) = delete;
	FFileDescriptor& operator=(const FFileDescriptor&) = delete;

	int Get() const { return Descriptor; }

private:
	int Descriptor;
};

// The end of a file, to show what a failed run said.
void PrintTail(const fs::path& Path)
{
	std::ifstream In(Path, std::ios::binary);
	const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
	std::fprintf(stderr, "%s\n", Text.substr(Text.size() > 2000 ? Text.size() - 2000 : 0).c_str());
}

// Runs Arguments[0] (a path) with the arguments, standard output and error into OutputPath, and measures it.
FRun RunChild(const std::vector<std::string>& Arguments, const fs::path& OutputPath)
{
	std::vector<char*> Argv;
	for (const std::string& Argument : Arguments)
	{
		Argv.push_back(const_cast<char*>(Argument.c_str()));
	}
	Argv.push_back(nullptr);

	const auto Start = std::chrono::steady_clock::now();
	const pid_t Child = ::fork();
	if (Child == 0)
	{
		// The timer survives exec, so it bounds the program itself.
		::alarm(ChildTimeLimitSeconds);
		const FFileDescriptor Output(::open(OutputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
		::dup2(Output.Get(), STDOUT_FILENO);
		::dup2(Output.Get(), STDERR_FILENO);
		::execv(Argv[0], Argv.data());
		::_exit(127);
	}
	FRun Run;
	int Status = 0;
	rusage Usage{};
	if (Child < 0 || ::wait4(Child, &Status, 0, &Usage) != Child)
	{
		return Run;
	}
	Run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
	Run.PeakKiB = Usage.ru_maxrss;
	Run.bSucceeded = WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
	if (!Run.bSucceeded)
	{
		std::fprintf(stderr, "%s ended with status %d; its output ends:\n", Argv[0], Status);
		PrintTail(OutputPath);
	}
	return Run;
}

// The staged launcher and its project folder: the executable sits in <project>/Binaries/Linux/ and finds
// its project three folders up, under the project's own name.
const fs::path StagedProgram = CORV_STAGED_PROGRAM;
fs::path StagedProject()
{
	return StagedProgram.parent_path().parent_path().parent_path();
}

// A copy of the staged tree below Folder; returns the copy's project folder.
fs::path CopyStage(const fs::path& Folder)
{
	const fs::path Project = Folder / StagedProject().filename();
	const fs::path Binaries = Project / fs::relative(StagedProgram.parent_path(), StagedProject());
	fs::create_directories(Binaries);
	fs::copy_file(StagedProgram, Binaries / StagedProgram.filename());
	fs::copy(StagedProject() / "Config", Project / "Config", fs::copy_options::recursive);
	return Project;
}

fs::path ProgramIn(const fs::path& Project)
{
	return Project / fs::relative(StagedProgram, StagedProject());
}

void WriteFile(const fs::path& Path, const std::string& Bytes)
{
	fs::create_directories(Path.parent_path());
	std::ofstream(Path, std::ios::binary) << Bytes;
}

void WriteBody(const fs::path& Path, uint64_t Size)
{
	static const std::string Block(1 << 20, 'c');
	fs::create_directories(Path.parent_path());
	std::ofstream Out(Path, std::ios::binary);
	for (uint64_t Written = 0; Written < Size;)
	{
		const uint64_t Chunk = std::min<uint64_t>(Block.size(), Size - Written);
		Out.write(Block.data(), static_cast<std::streamsize>(Chunk));
		Written += Chunk;
	}
}

// A bucket below Root/bucket with the given program files (package version 1.0.0, each saved as
// Wexmoor/<name>), the given necessary assets (all in one folder) and no companies.
fs::path StageBucket(const fs::path& Root, const std::vector<FFile>& ProgramFiles, const std::vector<FFile>& Assets)
{
	const fs::path Bucket = Root / "bucket";
	const fs::path Base = Bucket / BasePath;
	std::string Package = R"({"version_number":"1.0.0","List":[)";
	for (size_t Index = 0; Index < ProgramFiles.size(); ++Index)
	{
		const std::string& Name = ProgramFiles[Index].Name;
		Package += (Index ? "," : "") + std::string(R"({"Down_Url":")") + Name + R"(","Down_save_path":"Wexmoor/)" + Name + R"("})";
		WriteBody(Base / "program" / Name, ProgramFiles[Index].Size);
	}
	WriteFile(Base / "json/package_down.json", Package + "]}");
	std::string Necessary = R"({"version_number":"1","List":[)";
	for (size_t Index = 0; Index < Assets.size(); ++Index)
	{
		Necessary += (Index ? "," : "") + std::string(R"({"SelfName":")") + Assets[Index].Name + R"(","DownPath":")" +
			AssetFolder + R"(","Company_ID":-1,"Asset_version":"1.0.0"})";
		WriteBody(Base / "asset" / AssetFolder / Assets[Index].Name, Assets[Index].Size);
	}
	WriteFile(Base / "json/DownLoadInfos.json", Necessary + "]}");
	WriteFile(Base / "json/DownCompanyInfos.json", R"({"List":[]})");
	return Bucket;
}

bool AllFilesArrived(const fs::path& Folder, const std::vector<FFile>& Files)
{
	for (const FFile& File : Files)
	{
		std::error_code Error;
		if (fs::file_size(Folder / File.Name, Error) != File.Size || Error)
		{
			std::fprintf(stderr, "missing or short: %s\n", (Folder / File.Name).c_str());
			return false;
		}
	}
	return true;
}

bool AllSucceeded(const std::vector<FRun>& Runs)
{
	return std::all_of(Runs.begin(), Runs.end(), [](const FRun& Run) { return Run.bSucceeded; });
}

double Median(std::vector<double> Values)
{
	std::sort(Values.begin(), Values.end());
	return Values[Values.size() / 2];
}

struct FSummary
{
	double MedianSeconds = 0.0;
	long PeakKiB = 0; // the highest of the rounds
};

// "  chain:   1.234 s   1.200 s   1.250 s   median   1.234 s   peak     16.5 MiB"
FSummary PrintSide(const char* Side, const std::vector<FRun>& Runs)
{
	std::vector<double> Seconds;
	FSummary Summary;
	std::printf("  %-6s", Side);
	for (const FRun& Run : Runs)
	{
		std::printf(" %7.3f s%s", Run.Seconds, Run.bSucceeded ? "" : " (FAILED)");
		Seconds.push_back(Run.Seconds);
		Summary.PeakKiB = std::max(Summary.PeakKiB, Run.PeakKiB);
	}
	Summary.MedianSeconds = Median(Seconds);
	std::printf("   median %7.3f s   peak %8.1f MiB\n", Summary.MedianSeconds, Summary.PeakKiB / 1024.0);
	return Summary;
}

void PrintRatio(const char* Label, double Ratio, double Target)
{
	std::printf("  %s: %.2f (target <= %.2f) %s\n", Label, Ratio, Target, Ratio <= Target ? "met" : "MISSED");
}

uint64_t FreeBytes(const fs::path& Folder)
{
	struct statvfs Info{};
	return ::statvfs(Folder.c_str(), &Info) == 0 ? uint64_t(Info.f_bavail) * Info.f_frsize : 0;
}

// A first run of the launcher beside curl fetching the same files. Each launcher run starts from a fresh
// copy of the stage (no stored list: a first run), each curl run from an empty folder, and neither with
// dirty pages waiting for the disk, so no run pays for another's writes. The first run of each side is
// untimed: it pays for the freshly written bucket.
bool RunFirstRunScenario(const fs::path& Root, const char* Name, const std::vector<FFile>& Files, bool bOneCurlOutput,
	bool bPeakTarget)
{
	const fs::path Bucket = StageBucket(Root, Files, {});
	corv::tools::BucketServer Server(Bucket);
	if (!Server.Start())
	{
		std::fprintf(stderr, "bucket server did not start\n");
		return false;
	}
	const std::string Endpoint = Server.Url("");
	const fs::path CurlDir = Root / "curl";
	const fs::path Output = Root / "output.txt";

	std::vector<std::string> CurlArguments = {"/usr/bin/curl", "-s", "-S", "-f", "--create-dirs"};
	if (bOneCurlOutput)
	{
		CurlArguments.insert(CurlArguments.end(),
			{"-o", (CurlDir / Files[0].Name).string(), Endpoint + BasePath + "program/" + Files[0].Name});
	}
	else
	{
		const fs::path Config = Root / "curl.cfg";
		std::ofstream Out(Config);
		for (const FFile& File : Files)
		{
			Out << "url = \"" << Endpoint << BasePath << "program/" << File.Name << "\"\n";
			Out << "output = \"" << (CurlDir / File.Name).string() << "\"\n";
		}
		Out.close();
		CurlArguments.insert(CurlArguments.end(), {"-K", Config.string()});
	}

	bool bAllArrived = true;
	int LauncherRuns = 0;
	auto RunLauncherOnce = [&] {
		const fs::path Folder = Root / ("launcher-" + std::to_string(LauncherRuns++));
		const fs::path Project = CopyStage(Folder);
		::sync();
		const FRun Run = RunChild({ProgramIn(Project).string(),
			"-ini:Game:[/Script/corvessa.corv_GameInstance]:BucketEndpoint=" + Endpoint}, Output);
		bAllArrived = AllFilesArrived(Project / "Saved/project/Wexmoor", Files) && bAllArrived;
		fs::remove_all(Folder);
		return Run;
	};
	auto RunCurlOnce = [&] {
		fs::create_directories(CurlDir);
		::sync();
		const FRun Run = RunChild(CurlArguments, Output);
		bAllArrived = AllFilesArrived(CurlDir, Files) && bAllArrived;
		fs::remove_all(CurlDir);
		return Run;
	};

	RunLauncherOnce();
	RunCurlOnce();
	std::vector<FRun> Chain;
	std::vector<FRun> Curl;
	for (int Round = 0; Round < Rounds; ++Round)
	{
		Chain.push_back(RunLauncherOnce());
		Curl.push_back(RunCurlOnce());
	}
	Server.Stop();

	std::printf("%s\n", Name);
	const FSummary ChainSummary = PrintSide("chain:", Chain);
	const FSummary CurlSummary = PrintSide("curl:", Curl);
	PrintRatio("time ratio chain/curl (medians)", ChainSummary.MedianSeconds / CurlSummary.MedianSeconds, TimeRatioTarget);
	if (bPeakTarget)
	{
		PrintRatio("chain peak in MiB", ChainSummary.PeakKiB / 1024.0, PeakMiBTarget);
	}
	std::fflush(stdout);
	return bAllArrived && AllSucceeded(Chain) && AllSucceeded(Curl);
}

// Files named after a printf pattern with one number, 0 to Count - 1, each of Size bytes.
std::vector<FFile> NumberedFiles(const char* Pattern, int Count, uint64_t Size)
{
	std::vector<FFile> Files;
	for (int Index = 0; Index < Count; ++Index)
	{
		char Name[64];
		std::snprintf(Name, sizeof(Name), Pattern, Index);
		Files.push_back({Name, Size});
	}
	return Files;
}

// One install that reruns changing nothing go over: its own bucket, bucket server and copy of the stage,
// installed by one launcher run (untimed). A rerun passes when it ends cleanly having fetched the three
// lists and nothing else; the tree is left as it was found.
class FNoChangeRerunTree
{
public:
	FNoChangeRerunTree(const fs::path& InRoot, const std::vector<FFile>& ProgramFiles, const std::vector<FFile>& Assets)
		: Root(InRoot), Server(StageBucket(InRoot, ProgramFiles, Assets))
	{
		if (!Server.Start())
		{
			std::fprintf(stderr, "bucket server did not start\n");
			return;
		}
		const fs::path Project = CopyStage(Root / "launcher");
		Arguments = {ProgramIn(Project).string(),
			"-ini:Game:[/Script/corvessa.corv_GameInstance]:BucketEndpoint=" + Server.Url("")};
		const FRun Install = RunChild(Arguments, Output());
		bPassed = Install.bSucceeded && AllFilesArrived(Project / "Saved/project/Wexmoor", ProgramFiles) &&
			AllFilesArrived(Project / "Saved/project/Wexmoor/Brannoch" / AssetFolder, Assets);
	}

	FRun RerunOnce()
	{
		if (Arguments.empty())
		{
			return FRun();
		}
		Server.ClearRequests();
		::sync();
		const FRun Run = RunChild(Arguments, Output());
		const size_t Requests = Server.RequestedPaths().size();
		if (Requests != 3)
		{
			std::fprintf(stderr, "a no-change run made %zu requests, not the three lists\n", Requests);
			bPassed = false;
		}
		return Run;
	}

	bool Passed() const { return bPassed; }

private:
	fs::path Output() const { return Root / "output.txt"; }

	fs::path Root;
	corv::tools::BucketServer Server;
	std::vector<std::string> Arguments;
	bool bPassed = false;
};

// A second run that changes nothing, over Count necessary assets in one folder: one more run warms up, then
// the timed runs follow on the same tree.
bool RunNoChangeRerun(const fs::path& Root, int Count, FSummary& OutSummary)
{
	FNoChangeRerunTree Tree(Root, {{"Brannoch.exe", 4096}}, NumberedFiles("asset_%06d.pak", Count, 64));
	Tree.RerunOnce();
	std::vector<FRun> Runs;
	for (int Round = 0; Round < Rounds; ++Round)
	{
		Runs.push_back(Tree.RerunOnce());
	}

	char Name[96];
	std::snprintf(Name, sizeof(Name), "no-change rerun, %d,%03d entries in one folder", Count / 1000, Count % 1000);
	std::printf("%s\n", Name);
	OutSummary = PrintSide("chain:", Runs);
	std::fflush(stdout);
	return Tree.Passed() && AllSucceeded(Runs);
}

// What one install of a pair of no-change reruns holds, and the name its row has.
struct FRerunCase
{
	std::string Name;
	std::vector<FFile> ProgramFiles;
	std::vector<FFile> Assets;
};

// Reruns that change nothing over two installs, by turns (each round one run of each, so both meet the
// same load on the machine), each warmed up by one run first; prints both and the ratio of their medians.
bool RunNoChangeRerunsSideBySide(const fs::path& Root, const FRerunCase& Base, const FRerunCase& Grown,
	const char* RatioLabel, double RatioTarget)
{
	FNoChangeRerunTree BaseTree(Root / "base", Base.ProgramFiles, Base.Assets);
	FNoChangeRerunTree GrownTree(Root / "grown", Grown.ProgramFiles, Grown.Assets);
	BaseTree.RerunOnce();
	GrownTree.RerunOnce();
	std::vector<FRun> BaseRuns;
	std::vector<FRun> GrownRuns;
	for (int Round = 0; Round < Rounds; ++Round)
	{
		BaseRuns.push_back(BaseTree.RerunOnce());
		GrownRuns.push_back(GrownTree.RerunOnce());
	}

	std::printf("%s\n", Base.Name.c_str());
	const FSummary BaseSummary = PrintSide("chain:", BaseRuns);
	std::printf("%s\n", Grown.Name.c_str());
	const FSummary GrownSummary = PrintSide("chain:", GrownRuns);
	PrintRatio(RatioLabel, GrownSummary.MedianSeconds / BaseSummary.MedianSeconds, RatioTarget);
	std::fflush(stdout);
	return BaseTree.Passed() && GrownTree.Passed() && AllSucceeded(BaseRuns) && AllSucceeded(GrownRuns);
}

// The same-version road over program files that all sit in one folder: twice the files, about twice the
// time, start-up included.
bool RunProgramFilesInOneFolderRerun(const fs::path& Root)
{
	return RunNoChangeRerunsSideBySide(Root,
		{"no-change rerun, 2,000 program files, 1 folder", NumberedFiles("p%05d.dll", 2000, 64), {}},
		{"no-change rerun, 4,000 program files, 1 folder", NumberedFiles("p%05d.dll", 4000, 64), {}},
		"time ratio 4,000/2,000 (medians)", 1.6);
}

// Program entries in the folder above the companion's asset tree, each of which may be found anywhere
// below it: 40 of them cost about what one does.
bool RunTopLevelEntriesOverAssetsRerun(const fs::path& Root)
{
	const std::vector<FFile> Assets = NumberedFiles("asset_%06d.pak", 50000, 64);
	const FFile Launcher = {"Brannoch.exe", 4096};
	std::vector<FFile> FortyEntries = NumberedFiles("p%02d.dll", 39, 64);
	FortyEntries.push_back(Launcher);
	return RunNoChangeRerunsSideBySide(Root, {"no-change rerun, 1 entry over 50,000 assets", {Launcher}, Assets},
		{"no-change rerun, 40 entries over 50,000 assets", FortyEntries, Assets},
		"time ratio 40 entries/1 entry (medians)", 1.3);
}

// Deterministic bytes for a user-database file, so that what comes back can be checked without a copy.
void FillNoise(std::string& Block, uint64_t& State)
{
	for (size_t Index = 0; Index + 8 <= Block.size(); Index += 8)
	{
		State += 0x9E3779B97F4A7C15ull;
		uint64_t Value = State;
		Value = (Value ^ (Value >> 30)) * 0xBF58476D1CE4E5B9ull;
		Value = (Value ^ (Value >> 27)) * 0x94D049BB133111EBull;
		Value ^= Value >> 31;
		std::memcpy(&Block[Index], &Value, 8);
	}
}

void WriteNoise(const fs::path& Path, uint64_t Size, uint64_t Seed)
{
	fs::create_directories(Path.parent_path());
	std::ofstream Out(Path, std::ios::binary);
	std::string Block(std::min<uint64_t>(Size, 1 << 20), '\0');
	for (uint64_t Written = 0; Written < Size; Written += Block.size())
	{
		FillNoise(Block, Seed);
		Out.write(Block.data(), static_cast<std::streamsize>(Block.size()));
	}
}

bool HoldsNoise(const fs::path& Path, uint64_t Size, uint64_t Seed)
{
	std::ifstream In(Path, std::ios::binary);
	std::string Expected(std::min<uint64_t>(Size, 1 << 20), '\0');
	std::string Read(Expected.size(), '\0');
	for (uint64_t Checked = 0; Checked < Size; Checked += Expected.size())
	{
		FillNoise(Expected, Seed);
		if (!In.read(Read.data(), static_cast<std::streamsize>(Read.size())) || Read != Expected)
		{
			return false;
		}
	}
	return In.peek() == std::char_traits<char>::eof();
}

// A reinstall carrying the user's database: 5 files of 100 MiB and 10,000 of 4 KiB in a few sub-folders,
// below the companion's database folder of an install. Each round offers the next package version, so each
// launcher run copies the database out, clears the install root, fetches the package and moves the database
// back; after every run the database must hold exactly its files and bytes. The copy folder is flat and
// every name here is unique, so each file comes back under its own name at the top of the database folder.
// Beside it, one cp -a of the same folder, by turns.
bool RunReinstallCarryingUserDatabase(const fs::path& Root)
{
	const std::vector<FFile> ProgramFiles = {{"Brannoch.exe", 4096}};
	const fs::path Bucket = StageBucket(Root, ProgramFiles, {});
	corv::tools::BucketServer Server(Bucket);
	if (!Server.Start())
	{
		std::fprintf(stderr, "bucket server did not start\n");
		return false;
	}
	const fs::path Project = CopyStage(Root / "launcher");
	const fs::path Output = Root / "output.txt";
	const std::vector<std::string> Arguments = {ProgramIn(Project).string(),
		"-ini:Game:[/Script/corvessa.corv_GameInstance]:BucketEndpoint=" + Server.Url("")};
	bool bPassed = RunChild(Arguments, Output).bSucceeded;

	const fs::path Database = Project / "Saved/project/Wexmoor/Brannoch/Saved/Config/DataBase";
	std::vector<FFile> UserFiles;
	for (int Index = 0; Index < 5; ++Index)
	{
		UserFiles.push_back({"Archive/season-" + std::to_string(Index) + ".db", uint64_t(100) << 20});
	}
	for (int Index = 0; Index < 10000; ++Index)
	{
		char Name[48];
		std::snprintf(Name, sizeof(Name), "Records/%c/record-%05d.db", 'a' + Index % 4, Index);
		UserFiles.push_back({Name, 4096});
	}
	for (size_t Index = 0; Index < UserFiles.size(); ++Index)
	{
		WriteNoise(Database / UserFiles[Index].Name, UserFiles[Index].Size, Index);
	}
	auto DatabaseIsExact = [&] {
		size_t Files = 0;
		for (const auto& Entry : fs::recursive_directory_iterator(Database))
		{
			Files += Entry.is_regular_file() ? 1 : 0;
		}
		for (size_t Index = 0; Index < UserFiles.size(); ++Index)
		{
			if (!HoldsNoise(Database / fs::path(UserFiles[Index].Name).filename(), UserFiles[Index].Size, Index))
			{
				std::fprintf(stderr, "the user database's %s is missing or differs\n", UserFiles[Index].Name.c_str());
				return false;
			}
		}
		if (Files != UserFiles.size())
		{
			std::fprintf(stderr, "the user database holds %zu files, not %zu\n", Files, UserFiles.size());
		}
		return Files == UserFiles.size();
	};

	const fs::path PackageList = Bucket / BasePath / "json/package_down.json";
	std::ifstream In(PackageList);
	const std::string Package((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
	int Version = 1;
	auto ReinstallOnce = [&] {
		std::string Offered = Package;
		Offered.replace(Offered.find("1.0.0"), 5, std::to_string(++Version) + ".0.0");
		WriteFile(PackageList, Offered);
		::sync();
		const FRun Run = RunChild(Arguments, Output);
		bPassed = DatabaseIsExact() && bPassed;
		return Run;
	};
	const fs::path Copy = Root / "cp-copy";
	auto CopyOnce = [&] {
		::sync();
		const FRun Run = RunChild({"/bin/cp", "-a", Database.string(), Copy.string()}, Output);
		fs::remove_all(Copy);
		return Run;
	};

	ReinstallOnce();
	CopyOnce();
	std::vector<FRun> Chain;
	std::vector<FRun> Cp;
	for (int Round = 0; Round < Rounds; ++Round)
	{
		Chain.push_back(ReinstallOnce());
		Cp.push_back(CopyOnce());
	}
	Server.Stop();

	std::printf("reinstall carrying a 540 MB, 10,005-file user database, beside one cp -a of it\n");
	const FSummary ChainSummary = PrintSide("chain:", Chain);
	const FSummary CpSummary = PrintSide("cp -a:", Cp);
	PrintRatio("time ratio chain/cp (medians)", ChainSummary.MedianSeconds / CpSummary.MedianSeconds, 3.0);
	std::fflush(stdout);
	return bPassed && AllSucceeded(Chain) && AllSucceeded(Cp);
}

// -status while the companion runs without a window, so that the window search visits every window: alone
// under openbox, then among 100 and 500 windows of another program, by turns in each round. A run passes
// when it tells exactly that.
bool RunStatusAmongWindows(const fs::path& Root)
{
	const FPrivateXServer Server(true);
	if (!Server.IsUp())
	{
		std::printf("-status among other windows\n  skipped: no Xvfb with openbox could be started\n");
		return true;
	}
	::setenv("DISPLAY", Server.GetDisplay().c_str(), 1);
	const fs::path Project = CopyStage(Root / "launcher");
	const fs::path Companion = Root / "companion/Brannoch-Win64-Shipping.exe";
	fs::create_directories(Companion.parent_path());
	fs::copy_file("/bin/sleep", Companion);
	const pid_t CompanionPid = ::fork();
	if (CompanionPid == 0)
	{
		::execl(Companion.c_str(), Companion.c_str(), "3600", nullptr);
		::_exit(127);
	}
	const fs::path Output = Root / "output.txt";
	bool bPassed = CompanionPid > 0;
	auto StatusOnce = [&]
	{
		FRun Run = RunChild({ProgramIn(Project).string(), "-status"}, Output);
		std::ifstream In(Output);
		const std::string Said((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
		if (Said != "Brannoch: running, no window shown\n")
		{
			std::fprintf(stderr, "-status said: %s\n", Said.c_str());
			bPassed = Run.bSucceeded = false;
		}
		return Run;
	};
	constexpr int Counts[] = {0, 100, 500};
	std::vector<FRun> Runs[3];
	StatusOnce();
	for (int Round = 0; Round < Rounds && bPassed; ++Round)
	{
		std::vector<std::unique_ptr<FOtherProgramWindows>> Holders;
		int Open = 0;
		for (int Index = 0; Index < 3; ++Index)
		{
			Holders.push_back(std::make_unique<FOtherProgramWindows>(Counts[Index] - Open));
			Open = Counts[Index];
			if (!Holders.back()->IsOpen() || !FOtherProgramWindows::WaitUntilManaged(Open))
			{
				std::fprintf(stderr, "the window manager did not come to manage %d windows\n", Open);
				bPassed = false;
			}
			Runs[Index].push_back(StatusOnce());
		}
		Holders.clear();
		if (!FOtherProgramWindows::WaitUntilManaged(0))
		{
			std::fprintf(stderr, "the other windows did not go\n");
			bPassed = false;
		}
	}
	::kill(CompanionPid, SIGKILL);
	::waitpid(CompanionPid, nullptr, 0);
	::unsetenv("DISPLAY");
	if (!bPassed)
	{
		return false;
	}

	std::printf("-status alone under openbox\n");
	const FSummary Alone = PrintSide("chain:", Runs[0]);
	for (int Index = 1; Index < 3; ++Index)
	{
		std::printf("-status among %d other application windows under openbox\n", Counts[Index]);
		const FSummary Among = PrintSide("chain:", Runs[Index]);
		char Label[64];
		std::snprintf(Label, sizeof(Label), "time ratio %d windows/none (medians)", Counts[Index]);
		PrintRatio(Label, Among.MedianSeconds / Alone.MedianSeconds, StatusAmongWindowsTarget);
	}
	std::fflush(stdout);
	return AllSucceeded(Runs[0]) && AllSucceeded(Runs[1]) && AllSucceeded(Runs[2]);
}

bool RunFirstRunScenarios(const fs::path& Root)
{
	std::vector<FFile> SmallFiles;
	for (int Index = 0; Index < 2000; ++Index)
	{
		char Name[32];
		std::snprintf(Name, sizeof(Name), "files/f%04d.bin", Index);
		SmallFiles.push_back({Name, 4096});
	}
	bool bPassed = RunFirstRunScenario(Root / "small", "2,000 files of 4 KiB, first run", SmallFiles, false, false);
	fs::remove_all(Root / "small");
	bPassed = RunFirstRunScenario(Root / "large", "one 1 GiB file", {{"big.bin", GiB}}, true, true) && bPassed;
	fs::remove_all(Root / "large");
	fs::create_directories(Root);
	const uint64_t Free = FreeBytes(Root);
	if (Free >= HugeFileFreeBytes)
	{
		bPassed = RunFirstRunScenario(Root / "huge", "one 4 GiB file", {{"big.bin", 4 * GiB}}, true, true) && bPassed;
		fs::remove_all(Root / "huge");
	}
	else
	{
		std::printf("one 4 GiB file\n  skipped: %.1f GiB free in %s, the case needs %.0f GiB\n", double(Free) / GiB,
			Root.c_str(), double(HugeFileFreeBytes) / GiB);
	}
	return bPassed;
}

bool RunNoChangeReruns(const fs::path& Root)
{
	FSummary Rerun10k;
	FSummary Rerun20k;
	bool bPassed = RunNoChangeRerun(Root / "rerun-10000", 10000, Rerun10k);
	fs::remove_all(Root / "rerun-10000");
	bPassed = RunNoChangeRerun(Root / "rerun-20000", 20000, Rerun20k) && bPassed;
	PrintRatio("time ratio 20,000/10,000 (medians)", Rerun20k.MedianSeconds / Rerun10k.MedianSeconds, 3.0);
	fs::remove_all(Root / "rerun-20000");
	bPassed = RunProgramFilesInOneFolderRerun(Root / "rerun-program-files") && bPassed;
	fs::remove_all(Root / "rerun-program-files");
	bPassed = RunTopLevelEntriesOverAssetsRerun(Root / "rerun-top-level-entries") && bPassed;
	fs::remove_all(Root / "rerun-top-level-entries");
	return bPassed;
}
}

int main(int ArgumentCount, char** Arguments)
{
	const std::vector<std::string> Named(Arguments + 1, Arguments + ArgumentCount);
	auto IsNamed = [&Named](const char* Scenario)
	{
		return Named.empty() || std::find(Named.begin(), Named.end(), Scenario) != Named.end();
	};
	const fs::path Root = fs::temp_directory_path() / ("corv-chain-bench-" + std::to_string(::getpid()));
	fs::remove_all(Root);
	bool bPassed = true;
	if (IsNamed("first-run"))
	{
		bPassed = RunFirstRunScenarios(Root);
	}
	if (IsNamed("rerun"))
	{
		bPassed = RunNoChangeReruns(Root) && bPassed;
	}
	if (IsNamed("reinstall"))
	{
		bPassed = RunReinstallCarryingUserDatabase(Root / "reinstall") && bPassed;
	}
	if (IsNamed("status"))
	{
		bPassed = RunStatusAmongWindows(Root / "status") && bPassed;
	}
	fs::remove_all(Root);
	return bPassed ? 0 : 1;
}
