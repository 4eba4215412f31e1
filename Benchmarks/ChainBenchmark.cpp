// The whole update chain beside curl, on loopback, side by side in one run:
//   - 2,000 program files of 4 KiB on a first run (new version, every file fetched), beside one curl process
//     fetching the same URLs one after another into files (-K with a url/output pair per file);
//   - one 1 GiB program file, beside curl -o.
// The chain runs in a child process of this program (the engine loop with the module's game instance), so
// its wall time and peak resident memory are those of a process that did nothing else; curl is timed the
// same way. The bucket server runs in this process and serves both. Each side runs three times by turns
// after one untimed run each; the medians are compared.
#include "BucketServer.h"
#include "EngineLoop.h"
#include "HAL/PlatformProcess.h"
#include "UObject/UObjectGlobals.h"
#include "corv_GameInstance.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr const char* ChainMode = "--chain";
constexpr const char* BasePath = "Wexmoor/Windows/";
constexpr double ChainTimeLimitSeconds = 900.0;

struct FRun
{
	double Seconds = 0.0;
	long PeakKiB = 0; // ru_maxrss of the child
	bool bSucceeded = false;
};

// Runs Arguments[0] (a path) with the arguments, output to /dev/null, and measures it.
FRun RunChild(const std::vector<std::string>& Arguments)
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
		const int Null = ::open("/dev/null", O_WRONLY);
		::dup2(Null, STDOUT_FILENO);
		::dup2(Null, STDERR_FILENO);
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
	return Run;
}

std::string SelfPath()
{
	return fs::read_symlink("/proc/self/exe").string();
}

// The child: a staged project whose executable folder is BaseDir, the engine loop with the module's game
// instance, one call of G_Down_Load_program, frames until the last phase has finished.
int RunChain(const std::string& BaseDir, const std::string& Endpoint)
{
	FPlatformProcess::OverrideBaseDir(FString(BaseDir));
	std::vector<std::string> Arguments = {"corvessa",
		"-ini:Engine:[/Script/EngineSettings.GameMapsSettings]:GameInstanceClass=/Script/corvessa.corv_GameInstance",
		"-ini:Game:[/Script/corvessa.corv_GameInstance]:BucketEndpoint=" + Endpoint};
	std::vector<char*> Argv;
	for (std::string& Argument : Arguments)
	{
		Argv.push_back(Argument.data());
	}

	FEngineLoop Loop;
	if (Loop.PreInit(static_cast<int32>(Argv.size()), Argv.data()) != 0 || Loop.Init() != 0)
	{
		return 2;
	}
	auto* GameInstance = Cast<Ucorv_GameInstance>(Loop.GetGameInstance());
	if (!GameInstance)
	{
		return 3;
	}
	const auto Start = std::chrono::steady_clock::now();
	GameInstance->G_Down_Load_program();
	while (!GameInstance->Down_Load_Asset_isok)
	{
		if (std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count() > ChainTimeLimitSeconds)
		{
			return 4;
		}
		Loop.WaitForNextFrame();
		Loop.Tick();
	}
	const bool bClean = GameInstance->Down_Load_program_isok && !GameInstance->Down_timer_out;
	Loop.Exit();
	return bClean ? 0 : 5;
}

void WriteFile(const fs::path& Path, const std::string& Bytes)
{
	fs::create_directories(Path.parent_path());
	std::ofstream(Path, std::ios::binary) << Bytes;
}

// A bucket with the given program files (name below program/, size) and empty asset lists, a fresh staged
// project beside it, and a folder for curl's copies.
struct FScenario
{
	fs::path Root;
	fs::path Bucket() const { return Root / "bucket" / BasePath; }
	fs::path ProjectDir() const { return Root / "corvessa"; }
	fs::path BaseDir() const { return ProjectDir() / "Binaries/Linux/"; }
	fs::path CurlDir() const { return Root / "curl"; }
};

FScenario StageScenario(const fs::path& Root, const std::vector<std::pair<std::string, uint64_t>>& Files)
{
	FScenario Scenario{Root};
	fs::create_directories(Scenario.BaseDir());
	fs::create_directories(Scenario.CurlDir());
	std::string List = R"({"version_number":"1.0.0","List":[)";
	const std::string Block(1 << 20, 'c');
	for (size_t Index = 0; Index < Files.size(); ++Index)
	{
		const auto& [Name, Size] = Files[Index];
		List += (Index ? "," : "") + std::string(R"({"Down_Url":")") + Name + R"(","Down_save_path":"Wexmoor/)" + Name + R"("})";
		fs::create_directories((Scenario.Bucket() / "program" / Name).parent_path());
		std::ofstream Out(Scenario.Bucket() / "program" / Name, std::ios::binary);
		for (uint64_t Written = 0; Written < Size;)
		{
			const uint64_t Chunk = std::min<uint64_t>(Block.size(), Size - Written);
			Out.write(Block.data(), static_cast<std::streamsize>(Chunk));
			Written += Chunk;
		}
	}
	List += "]}";
	WriteFile(Scenario.Bucket() / "json/package_down.json", List);
	WriteFile(Scenario.Bucket() / "json/DownLoadInfos.json", R"({"version_number":"1","List":[]})");
	WriteFile(Scenario.Bucket() / "json/DownCompanyInfos.json", R"({"List":[]})");
	return Scenario;
}

bool AllFilesArrived(const fs::path& Folder, const std::vector<std::pair<std::string, uint64_t>>& Files)
{
	for (const auto& [Name, Size] : Files)
	{
		std::error_code Error;
		if (fs::file_size(Folder / Name, Error) != Size || Error)
		{
			std::fprintf(stderr, "missing or short: %s\n", (Folder / Name).c_str());
			return false;
		}
	}
	return true;
}

double Median(std::vector<double> Values)
{
	std::sort(Values.begin(), Values.end());
	return Values[Values.size() / 2];
}

// Prints each side's rounds and median, the ratio of the medians and the chain's peak memory against the
// body. A memory target of 0 reports no memory ratio.
void Report(const char* Name, const std::vector<FRun>& Chain, const std::vector<FRun>& Curl, uint64_t BodyBytes,
	double TimeTarget, double MemoryTarget)
{
	auto PrintSide = [](const char* Side, const std::vector<FRun>& Runs) {
		std::vector<double> Seconds;
		long PeakKiB = 0;
		std::printf("  %-6s", Side);
		for (const FRun& Run : Runs)
		{
			std::printf(" %7.3f s%s", Run.Seconds, Run.bSucceeded ? "" : " (FAILED)");
			Seconds.push_back(Run.Seconds);
			PeakKiB = std::max(PeakKiB, Run.PeakKiB);
		}
		std::printf("   median %7.3f s   peak %8.1f MiB\n", Median(Seconds), PeakKiB / 1024.0);
		return std::pair(Median(Seconds), PeakKiB);
	};
	std::printf("%s\n", Name);
	const auto [ChainSeconds, ChainPeakKiB] = PrintSide("chain:", Chain);
	const auto [CurlSeconds, CurlPeakKiB] = PrintSide("curl:", Curl);
	const double TimeRatio = ChainSeconds / CurlSeconds;
	std::printf("  time ratio chain/curl (medians): %.2f (target <= %.2f) %s\n", TimeRatio, TimeTarget,
		TimeRatio <= TimeTarget ? "met" : "MISSED");
	if (MemoryTarget > 0.0)
	{
		const double MemoryRatio = ChainPeakKiB * 1024.0 / static_cast<double>(BodyBytes);
		std::printf("  chain peak / body: %.2f (target <= %.2f) %s\n", MemoryRatio, MemoryTarget,
			MemoryRatio <= MemoryTarget ? "met" : "MISSED");
	}
}

// Stages the scenario and serves it; after one untimed run of each side (the first transfer after staging
// pays for the freshly written files and memory), runs the chain and curl by turns and reports.
bool RunScenario(const fs::path& Root, const char* Name, const std::vector<std::pair<std::string, uint64_t>>& Files,
	bool bOneCurlOutput, double MemoryTarget)
{
	constexpr int Rounds = 3;
	const FScenario Scenario = StageScenario(Root, Files);
	corv::tools::BucketServer Server(Scenario.Root / "bucket");
	if (!Server.Start())
	{
		std::fprintf(stderr, "bucket server did not start\n");
		return false;
	}
	const std::string Endpoint = Server.Url("");

	std::vector<std::string> CurlArguments = {"/usr/bin/curl", "-s", "-S", "-f", "--create-dirs"};
	if (bOneCurlOutput)
	{
		CurlArguments.insert(CurlArguments.end(),
			{"-o", (Scenario.CurlDir() / Files[0].first).string(), Endpoint + BasePath + "program/" + Files[0].first});
	}
	else
	{
		const fs::path Config = Scenario.Root / "curl.cfg";
		std::ofstream Out(Config);
		for (const auto& [File, Size] : Files)
		{
			Out << "url = \"" << Endpoint << BasePath << "program/" << File << "\"\n";
			Out << "output = \"" << (Scenario.CurlDir() / File).string() << "\"\n";
		}
		Out.close();
		CurlArguments.insert(CurlArguments.end(), {"-K", Config.string()});
	}

	// Each run starts from an empty target (for the chain: no stored list, so a first run) and with no dirty
	// pages waiting for the disk, so no run pays for another's writes.
	bool bAllArrived = true;
	auto RunChainOnce = [&] {
		fs::remove_all(Scenario.ProjectDir() / "Saved");
		::sync();
		const FRun Run = RunChild({SelfPath(), ChainMode, Scenario.BaseDir().string() + "/", Endpoint});
		bAllArrived = AllFilesArrived(Scenario.ProjectDir() / "Saved/project/Wexmoor", Files) && bAllArrived;
		fs::remove_all(Scenario.ProjectDir() / "Saved");
		return Run;
	};
	auto RunCurlOnce = [&] {
		fs::remove_all(Scenario.CurlDir());
		fs::create_directories(Scenario.CurlDir());
		::sync();
		const FRun Run = RunChild(CurlArguments);
		bAllArrived = AllFilesArrived(Scenario.CurlDir(), Files) && bAllArrived;
		fs::remove_all(Scenario.CurlDir());
		return Run;
	};

	RunChainOnce();
	RunCurlOnce();
	std::vector<FRun> Chain;
	std::vector<FRun> Curl;
	for (int Round = 0; Round < Rounds; ++Round)
	{
		Chain.push_back(RunChainOnce());
		Curl.push_back(RunCurlOnce());
	}

	uint64_t BodyBytes = 0;
	for (const auto& [File, Size] : Files)
	{
		BodyBytes += Size;
	}
	Report(Name, Chain, Curl, BodyBytes, 1.5, MemoryTarget);
	Server.Stop();
	fs::remove_all(Scenario.Root);
	const auto Succeeded = [](const FRun& Run) { return Run.bSucceeded; };
	return bAllArrived && std::all_of(Chain.begin(), Chain.end(), Succeeded) && std::all_of(Curl.begin(), Curl.end(), Succeeded);
}

int RunDriver()
{
	const fs::path Root = fs::temp_directory_path() / ("corv-chain-bench-" + std::to_string(::getpid()));
	fs::remove_all(Root);

	std::vector<std::pair<std::string, uint64_t>> SmallFiles;
	for (int Index = 0; Index < 2000; ++Index)
	{
		char Name[32];
		std::snprintf(Name, sizeof(Name), "files/f%04d.bin", Index);
		SmallFiles.emplace_back(Name, 4096);
	}
	const bool bSmall = RunScenario(Root / "small", "2,000 files of 4 KiB, first run", SmallFiles, false, 0.0);
	const bool bLarge = RunScenario(Root / "large", "one 1 GiB file", {{"big.bin", uint64_t(1) << 30}}, true, 1.3);
	fs::remove_all(Root);
	return bSmall && bLarge ? 0 : 1;
}
}

int main(int ArgC, char** ArgV)
{
	if (ArgC == 4 && std::string(ArgV[1]) == ChainMode)
	{
		return RunChain(ArgV[2], ArgV[3]);
	}
	return RunDriver();
}
