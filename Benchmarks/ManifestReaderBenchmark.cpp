// Reading a 50,000-entry asset list with the plugin's reader, beside parsing the same text with
// nlohmann/json alone (the floor the reader builds on).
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

const std::string& ManifestPath()
{
	static const std::string Path = [] {
		const std::string File = (std::filesystem::temp_directory_path() / ("corv-bench-" + std::to_string(::getpid()) + ".json")).string();
		std::ofstream Out(File);
		Out << R"({"version_number":"7.0.1","List":[)";
		for (int Index = 0; Index < EntryCount; ++Index)
		{
			Out << (Index ? "," : "") << R"({"SelfName":"asset_)" << Index << R"(.pak","DownPath":"content/pack_)"
				<< Index % 200 << R"(","Company_ID":)" << 1 + Index % 7 << R"(,"Asset_version":"1.)" << Index % 13 << R"("})";
		}
		Out << "]}";
		return File;
	}();
	return Path;
}

void BM_LoadAssetDownLoadPaths(benchmark::State& State)
{
	LogTemp.SetVerbosity(ELogVerbosity::Warning);
	const FString Path(ManifestPath());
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
BENCHMARK(BM_LoadAssetDownLoadPaths)->Unit(benchmark::kMillisecond);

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
	return 0;
}
