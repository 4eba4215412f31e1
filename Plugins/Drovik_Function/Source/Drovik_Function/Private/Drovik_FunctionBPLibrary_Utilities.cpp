// The library's program-file presence check, time stamp, integer sort and log line.
#include "Drovik_FunctionBPLibrary.h"

#include "Misc/DateTime.h"
#include "Misc/Paths.h"

void UDrovik_FunctionBPLibrary::proofread_Project_Down_info(FString input_path,
	const TArray<FDownload_p_InfoSon>& InputDownInfos, TArray<FDownload_p_InfoSon>& OutDownInfos)
{
	OutDownInfos.Empty();
	for (const FDownload_p_InfoSon& Info : InputDownInfos)
	{
		// Joined without a separator: the caller's install folder ends in "/".
		const FString Local = input_path + Info.Down_save_path;
		const FString Name = FPaths::GetCleanFilename(Local);
		const FString Folder = Local.LeftChop(Name.Len());
		// Presence by name alone, anywhere below the entry's folder; an empty name matches nothing.
		FString FoundPath;
		if (!C_FindsSomething(Folder, Name, FoundPath))
		{
			OutDownInfos.Add(Info);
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
