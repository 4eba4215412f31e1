// The library's program-file presence check, time stamp, integer sort and log line.
#include "Drovik_FunctionBPLibrary.h"

#include "BelowFolderSearch.h"
#include "Misc/DateTime.h"
#include "Misc/Paths.h"

void UDrovik_FunctionBPLibrary::proofread_Project_Down_info(FString input_path,
	const TArray<FDownload_p_InfoSon>& InputDownInfos, TArray<FDownload_p_InfoSon>& OutDownInfos)
{
	OutDownInfos.Empty();
	TArray<FString> Folders;
	TArray<FString> Names;
	for (const FDownload_p_InfoSon& Info : InputDownInfos)
	{
		// Joined without a separator: the caller's install folder ends in "/".
		const FString Local = input_path + Info.Down_save_path;
		const FString Name = FPaths::GetCleanFilename(Local);
		Folders.Add(Local.LeftChop(Name.Len()));
		Names.Add(Name);
	}
	// Presence by name alone, anywhere below the entry's folder; an empty name matches nothing. The entries
	// share the walks of their folders, so a long list costs about one walk of the install.
	FBelowFolderSearch Search(Folders);
	for (int32 Index = 0; Index < InputDownInfos.Num(); ++Index)
	{
		if (!Search.HoldsMatch(Folders[Index], Names[Index]))
		{
			OutDownInfos.Add(InputDownInfos[Index]);
		}
	}
}

FString UDrovik_FunctionBPLibrary::GetNowTime()
{
	return FDateTime::Now().ToString().Replace(TEXT("."), TEXT("")).Replace(TEXT("-"), TEXT(""));
}

TArray<int32> UDrovik_FunctionBPLibrary::S_int_sort(const TArray<int32>& inputint, const bool& LargeToSmall)
{
	TArray<int32> Sorted = inputint;
	if (LargeToSmall)
	{
		Sorted.Sort([](int32 A, int32 B) { return A > B; });
	}
	else
	{
		Sorted.Sort([](int32 A, int32 B) { return A < B; });
	}
	return Sorted;
}

void UDrovik_FunctionBPLibrary::Print_Log(FString inputstring)
{
	const FString Message = FString(TEXT("----->>>")) + inputstring;
	UE_LOG(LogTemp, Log, TEXT("Corv::%s"), *Message);
}
