// The staged launcher, run as a separate process exactly as a user runs it, on loopback:
//   - 2,000 program files of 4 KiB on a first run (new version, every file fetched), beside one curl process
//     fetching the same URLs one after another into files (-K with a url/output pair per file);
//   - one 1 GiB and one 4 GiB program file, beside curl -o (the 4 GiB one only where the disk has room);
//   - a second run that changes nothing, over 10,000 and then 20,000 necessary assets in one folder;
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

// A second run that changes nothing, over Count necessary assets in one folder: one launcher run installs
// them (untimed), one more warms up, then the timed runs follow on the same tree. A run passes when it ends
// cleanly having fetched the three lists and nothing else.
bool RunNoChangeRerun(const fs::path& Root, int Count, FSummary& OutSummary)
{
	std::vector<FFile> Assets;
	for (int Index = 0; Index < Count; ++Index)
	{
		char Name[32];
		std::snprintf(Name, sizeof(Name), "asset_%06d.pak", Index);
		Assets.push_back({Name, 64});
	}
	const std::vector<FFile> ProgramFiles = {{"Brannoch.exe", 4096}};
	const fs::path Bucket = StageBucket(Root, ProgramFiles, Assets);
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

	const FRun Install = RunChild(Arguments, Output);
	bool bPassed = Install.bSucceeded && AllFilesArrived(Project / "Saved/project/Wexmoor", ProgramFiles) &&
		AllFilesArrived(Project / "Saved/project/Wexmoor/Brannoch" / AssetFolder, Assets);
	auto RerunOnce = [&] {
		Server.ClearRequests();
		::sync();
		const FRun Run = RunChild(Arguments, Output);
		const size_t Requests = Server.RequestedPaths().size();
		if (Requests != 3)
		{
			std::fprintf(stderr, "a no-change run made %zu requests, not the three lists\n", Requests);
			bPassed = false;
		}
		return Run;
	};
	RerunOnce();
	std::vector<FRun> Runs;
	for (int Round = 0; Round < Rounds; ++Round)
	{
		Runs.push_back(RerunOnce());
	}
	Server.Stop();

	char Name[96];
	std::snprintf(Name, sizeof(Name), "no-change rerun, %d,%03d entries in one folder", Count / 1000, Count % 1000);
	std::printf("%s\n", Name);
	OutSummary = PrintSide("chain:", Runs);
	std::fflush(stdout);
	return bPassed && AllSucceeded(Runs);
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
	if (IsNamed("status"))
	{
		bPassed = RunStatusAmongWindows(Root / "status") && bPassed;
	}
	fs::remove_all(Root);
	return bPassed ? 0 : 1;
}
