// The asset list comparison on a second run that changes nothing: every entry of the new list equals its
// previous entry and its file is on disk, all in one folder, so every entry needs the disk's answer. Run at
// 10,000 and 20,000 entries to show how it scales, beside the search made entry by entry (one recursive
// find per entry, the previous list scanned from its start) at smaller sizes for contrast.
#include "Drovik_FunctionBPLibrary.h"
#include "Misc/Paths.h"
#include "TestProject.h"
#include "UObject/UObjectGlobals.h"
#include "corv_GameInstance.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace
{
FTestProject* Project = nullptr;

std::string FileName(int64_t Index)
{
	char Name[32];
	std::snprintf(Name, sizeof(Name), "asset_%06lld.pak", static_cast<long long>(Index));
	return Name;
}

// One folder below the companion project folder holding Count files, and the list that names them; made
// once per size.
const TArray<FDownLoadPaths>& ListOnDisk(int64_t Count)
{
	static std::map<int64_t, TArray<FDownLoadPaths>> Lists;
	auto Found = Lists.find(Count);
	if (Found != Lists.end())
	{
		return Found->second;
	}
	const std::string Folder = "assets_" + std::to_string(Count);
	const std::string FolderPath = Project->Path("Saved/project/Wexmoor/Brannoch/" + Folder + "/");
	std::filesystem::create_directories(FolderPath);
	TArray<FDownLoadPaths> List;
	for (int64_t Index = 0; Index < Count; ++Index)
	{
		std::ofstream(FolderPath + FileName(Index)) << 'x';
		FDownLoadPaths Entry;
		Entry.SelfName = FString(FileName(Index));
		Entry.DownPath = FString(Folder);
		Entry.Company_ID = -1;
		Entry.Asset_version = TEXT("1.1.001");
		List.Add(Entry);
	}
	return Lists.emplace(Count, std::move(List)).first->second;
}

void BM_ComparisonSecondRunNoChange(benchmark::State& State)
{
	const TArray<FDownLoadPaths>& List = ListOnDisk(State.range(0));
	std::unique_ptr<Ucorv_GameInstance> GameInstance(NewObject<Ucorv_GameInstance>());
	for (auto _ : State)
	{
		TArray<FDownLoadPaths> Selected;
		GameInstance->G_proofread_Asset_Down_info(List, List, -1, Selected);
		if (!Selected.IsEmpty())
		{
			State.SkipWithError("a no-change run selected entries");
		}
		benchmark::DoNotOptimize(Selected);
	}
	State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_ComparisonSecondRunNoChange)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same decision made entry by entry, for contrast: its cost grows with the square of the list.
void BM_SearchPerEntrySecondRunNoChange(benchmark::State& State)
{
	const TArray<FDownLoadPaths>& List = ListOnDisk(State.range(0));
	const FString Companion = FPaths::ProjectDir() + TEXT("Saved/project/Wexmoor/Brannoch/");
	for (auto _ : State)
	{
		int32 Selected = 0;
		for (const FDownLoadPaths& Web : List)
		{
			const FDownLoadPaths* Previous = nullptr;
			for (const FDownLoadPaths& Local : List)
			{
				if (Local.SelfName == Web.SelfName)
				{
					Previous = &Local;
					break;
				}
			}
			bool bFound = false;
			FString Ignored;
			UDrovik_FunctionBPLibrary::BP_FindsSomething(
				FPaths::ConvertRelativePathToFull(Companion + Web.DownPath), Web.SelfName, bFound, Ignored);
			Selected += (!Previous || !(Previous->Asset_version == Web.Asset_version) || !bFound) ? 1 : 0;
		}
		benchmark::DoNotOptimize(Selected);
	}
	State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_SearchPerEntrySecondRunNoChange)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

int main(int argc, char** argv)
{
	FTestProject TemporaryProject;
	Project = &TemporaryProject;
	ProcessNewlyLoadedUObjects();
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
