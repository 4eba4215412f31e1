// The recursive find over a generated tree of 20,000 files in 200 folders, beside `find DIR -type f` on the
// same tree in the same run (the subprocess timed whole, its output read), and the program-file presence
// check for 2,000 entries over that tree. Wall-clock time throughout, since find's work is another process's.
#include "Drovik_FunctionBPLibrary.h"
#include "HAL/FileManager.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
constexpr int FolderCount = 200;
constexpr int FilesPerFolder = 100;
constexpr int FileCount = FolderCount * FilesPerFolder;
constexpr int EntryCount = 2000;
constexpr int MissingEvery = 20; // one entry in twenty names a file that is not there

std::string FolderName(int Folder)
{
	char Name[16];
	std::snprintf(Name, sizeof(Name), "d%03d", Folder);
	return Name;
}

std::string FileName(int File)
{
	char Name[24];
	std::snprintf(Name, sizeof(Name), "f%05d.bin", File);
	return Name;
}

// The tree: <tmp>/dNNN/fNNNNN.bin, empty files, built once and removed at exit.
const std::string& TreeRoot()
{
	static const std::string Root = [] {
		std::string Template = (std::filesystem::temp_directory_path() / "corv-bench-tree-XXXXXX").string();
		if (!::mkdtemp(Template.data()))
		{
			std::perror("mkdtemp");
			std::exit(1);
		}
		for (int Folder = 0; Folder < FolderCount; ++Folder)
		{
			const std::string Dir = Template + "/" + FolderName(Folder);
			std::filesystem::create_directory(Dir);
			for (int File = 0; File < FilesPerFolder; ++File)
			{
				std::ofstream(Dir + "/" + FileName(Folder * FilesPerFolder + File));
			}
		}
		return Template;
	}();
	return Root;
}

class FScopedPipe
{
public:
	FScopedPipe()
	{
		if (::pipe2(Ends, O_CLOEXEC) != 0)
		{
			Ends[0] = Ends[1] = -1;
		}
	}
	~FScopedPipe()
	{
		CloseWriteEnd();
		if (Ends[0] >= 0)
		{
			::close(Ends[0]);
		}
	}
	FScopedPipe(const FScopedPipe&) = delete;
	FScopedPipe& operator=(const FScopedPipe&) = delete;

	int ReadEnd() const { return Ends[0]; }
	int WriteEnd() const { return Ends[1]; }
	void CloseWriteEnd()
	{
		if (Ends[1] >= 0)
		{
			::close(Ends[1]);
			Ends[1] = -1;
		}
	}

private:
	int Ends[2];
};

// Runs `find Root -type f`, reads its whole output and returns the number of lines (-1 on failure).
int RunFind(const std::string& Root)
{
	FScopedPipe Pipe;
	posix_spawn_file_actions_t Actions;
	posix_spawn_file_actions_init(&Actions);
	posix_spawn_file_actions_adddup2(&Actions, Pipe.WriteEnd(), STDOUT_FILENO);
	const char* Args[] = {"find", Root.c_str(), "-type", "f", nullptr};
	pid_t Child = 0;
	const int Spawned = ::posix_spawnp(&Child, "find", &Actions, nullptr, const_cast<char* const*>(Args), environ);
	posix_spawn_file_actions_destroy(&Actions);
	Pipe.CloseWriteEnd();
	if (Spawned != 0)
	{
		return -1;
	}
	int Lines = 0;
	char Buffer[1 << 16];
	for (ssize_t Read; (Read = ::read(Pipe.ReadEnd(), Buffer, sizeof(Buffer))) > 0;)
	{
		Lines += static_cast<int>(std::count(Buffer, Buffer + Read, '\n'));
	}
	int Status = 0;
	::waitpid(Child, &Status, 0);
	return WIFEXITED(Status) && WEXITSTATUS(Status) == 0 ? Lines : -1;
}

void BM_FindFilesRecursive(benchmark::State& State)
{
	const std::string& Root = TreeRoot();
	for (auto _ : State)
	{
		TArray<FString> Found;
		IFileManager::Get().FindFilesRecursive(Found, Root.c_str(), TEXT("*"), true, false);
		if (Found.Num() != FileCount)
		{
			State.SkipWithError("wrong file count");
		}
		benchmark::DoNotOptimize(Found.GetData());
	}
	State.SetItemsProcessed(State.iterations() * FileCount);
}
BENCHMARK(BM_FindFilesRecursive)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindCommand(benchmark::State& State)
{
	const std::string& Root = TreeRoot();
	for (auto _ : State)
	{
		if (RunFind(Root) != FileCount)
		{
			State.SkipWithError("find failed or listed a wrong count");
		}
	}
	State.SetItemsProcessed(State.iterations() * FileCount);
}
BENCHMARK(BM_FindCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

// 2,000 entries spread over the 200 folders, one in twenty missing, checked in one call.
void BM_ProofreadProjectDownInfo(benchmark::State& State)
{
	TArray<FDownload_p_InfoSon> Entries;
	for (int Index = 0; Index < EntryCount; ++Index)
	{
		const int Folder = Index % FolderCount;
		const int File = Folder * FilesPerFolder + Index / FolderCount;
		FDownload_p_InfoSon& Entry = Entries.Emplace_GetRef();
		Entry.Down_Url = FString("program/" + FileName(File));
		Entry.Down_save_path =
			FString(FolderName(Folder) + "/" + (Index % MissingEvery == 0 ? "missing_" + FileName(File) : FileName(File)));
	}
	const FString InstallRoot(TreeRoot() + "/");
	for (auto _ : State)
	{
		TArray<FDownload_p_InfoSon> Missing;
		UDrovik_FunctionBPLibrary::proofread_Project_Down_info(InstallRoot, Entries, Missing);
		if (Missing.Num() != EntryCount / MissingEvery)
		{
			State.SkipWithError("wrong missing count");
		}
	}
	State.SetItemsProcessed(State.iterations() * EntryCount);
}
BENCHMARK(BM_ProofreadProjectDownInfo)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the usual table, then the recursive find's time as a multiple of find's.
class FRatioReporter : public benchmark::ConsoleReporter
{
public:
	void ReportRuns(const std::vector<Run>& Runs) override
	{
		for (const Run& Each : Runs)
		{
			if (Each.run_type == Run::RT_Iteration && !Each.error_occurred)
			{
				RealTimes[Each.benchmark_name()] = Each.GetAdjustedRealTime();
			}
		}
		ConsoleReporter::ReportRuns(Runs);
	}
	void Finalize() override
	{
		ConsoleReporter::Finalize();
		const auto Ours = RealTimes.find("BM_FindFilesRecursive/real_time");
		const auto Find = RealTimes.find("BM_FindCommand/real_time");
		if (Ours != RealTimes.end() && Find != RealTimes.end() && Find->second > 0)
		{
			std::printf("recursive find / find -type f: %.2fx\n", Ours->second / Find->second);
		}
	}

private:
	std::map<std::string, double> RealTimes;
};
}

int main(int ArgC, char** ArgV)
{
	benchmark::Initialize(&ArgC, ArgV);
	FRatioReporter Reporter;
	benchmark::RunSpecifiedBenchmarks(&Reporter);
	benchmark::Shutdown();
	std::filesystem::remove_all(TreeRoot());
	return 0;
}
