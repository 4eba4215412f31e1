// Reading a 50,000-entry asset list with the plugin's reader, beside parsing the same text with
// nlohmann/json alone (the floor the reader builds on), and the same list with numbers beyond the range of a
// double in it.
#include "Drovik_FunctionBPLibrary.h"
#include "HAL/PlatformProcess.h"
#include "Misc/FileHelper.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace
{
constexpr int EntryCount = 50000;

// The list, written once per process; ExtraKey(Index) is appended to entry Index.
std::string WriteManifest(const std::string& Name, std::string (*ExtraKey)(int Index))
{
	const std::string File =
		(std::filesystem::temp_directory_path() / ("corv-bench-" + std::to_string(::getpid()) + Name + ".json")).string();
	std::ofstream Out(File);
	Out << R"({"version_number":"7.0.1","List":[)";
	for (int Index = 0; Index < EntryCount; ++Index)
	{
		Out << (Index ? "," : "") << R"({"SelfName":"asset_)" << Index << R"(.pak","DownPath":"content/pack_)"
			<< Index % 200 << R"(","Company_ID":)" << 1 + Index % 7 << R"(,"Asset_version":"1.)" << Index % 13 << R"(")"
			<< ExtraKey(Index) << "}";
	}
	Out << "]}";
	return File;
}

const std::string& ManifestPath()
{
	static const std::string Path = WriteManifest("", [](int) { return std::string(); });
	return Path;
}

// The same list with a number beyond the range of a double in every entry.
const std::string& HugeNumbersManifestPath()
{
	static const std::string Path = WriteManifest("-huge", [](int) { return std::string(R"(,"Size":1e400)"); });
	return Path;
}

// The same list with one such number, in its last entry: the whole text is parsed before that number fails
// the parse, the costliest list to read.
const std::string& LastHugeNumberManifestPath()
{
	static const std::string Path = WriteManifest("-last-huge",
		[](int Index) { return std::string(Index == EntryCount - 1 ? R"(,"Size":1e400)" : ""); });
	return Path;
}

void LoadAssetDownLoadPaths(benchmark::State& State, const std::string& Manifest)
{
	LogTemp.SetVerbosity(ELogVerbosity::Warning);
	const FString Path(Manifest);
	for (auto _ : State)
	{
		TArray<FDownLoadPaths> Entries;
		benchmark::DoNotOptimize(UDrovik_FunctionBPLibrary::Load_Asset_DownLoadPaths(Path, Entries));
		if (Entries.Num() != EntryCount)
		{
			State.SkipWithError("wrong entry count");
		}
	}
	State.SetItemsProcessed(State.iterations() * EntryCount);
}

void BM_LoadAssetDownLoadPaths(benchmark::State& State)
{
	LoadAssetDownLoadPaths(State, ManifestPath());
}
BENCHMARK(BM_LoadAssetDownLoadPaths)->Unit(benchmark::kMillisecond);

void BM_LoadAssetDownLoadPathsHugeNumbers(benchmark::State& State)
{
	LoadAssetDownLoadPaths(State, HugeNumbersManifestPath());
}
BENCHMARK(BM_LoadAssetDownLoadPathsHugeNumbers)->Unit(benchmark::kMillisecond);

void BM_LoadAssetDownLoadPathsLastHugeNumber(benchmark::State& State)
{
	LoadAssetDownLoadPaths(State, LastHugeNumberManifestPath());
}
BENCHMARK(BM_LoadAssetDownLoadPathsLastHugeNumber)->Unit(benchmark::kMillisecond);

// The same file read and parsed by nlohmann/json alone.
void BM_NlohmannParseOnly(benchmark::State& State)
{
	const FString Path(ManifestPath());
	for (auto _ : State)
	{
		FString Text;
		FFileHelper::LoadFileToString(Text, *Path);
		benchmark::DoNotOptimize(nlohmann::json::parse(Text.ToStdString(), nullptr, false));
	}
	State.SetItemsProcessed(State.iterations() * EntryCount);
}
BENCHMARK(BM_NlohmannParseOnly)->Unit(benchmark::kMillisecond);
}

int main(int ArgC, char** ArgV)
{
	benchmark::Initialize(&ArgC, ArgV);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	std::filesystem::remove(ManifestPath());
	std::filesystem::remove(HugeNumbersManifestPath());
	std::filesystem::remove(LastHugeNumberManifestPath());
	return 0;
}
