#pragma once

#include "CoreMinimal.h"
#include "Drovik_FunctionTypes.h"
#include "Kismet/BlueprintFunctionLibrary.h"

// The utility library: file and folder operations, the free-space check, the manifest readers, the
// program-file presence check and small helpers. Stateless static functions, called directly by the game
// module and by name from the user interface; each runs synchronously on the caller's thread.
class UDrovik_FunctionBPLibrary : public UBlueprintFunctionLibrary
{
	DECLARE_CLASS(UDrovik_FunctionBPLibrary, UBlueprintFunctionLibrary)

public:
	static bool BP_CopysSomething(FString InFiles, FString ToFiles);
	static void BP_Delete_dir(FString DirPath, bool& Deleteit);
	static void BP_DeleteSomething(FString DirPath, bool& Deleteit);
	static void BP_FindsAllDir(FString DirPath, TArray<FString>& tempString);
	static void BP_FindsAllfile(FString DirPath, FString Filter, TArray<FString>& tempString, const bool Currentfolder);
	static void BP_FindsSomething(FString DirPath, FString filenames, bool& Findit, FString& outpath);
	static bool BP_HasEnoughSpace(const int32& Input_MB);
	static bool C_FindsSomething(FString DirPath, FString filenames, FString& outpath);
	static FString GetNowTime();

	// Readers of the manifests. A missing or unusable document gives empty results and one Warning line;
	// a readable one gives one Log line and its entries in document order.
	static FString Load_Asset_DownLoadPaths(FString Paths, TArray<FDownLoadPaths>& ExportDatas);
	static TArray<int32> Load_company_all_path(FString InputPath);
	static TArray<FDownload_p_InfoSon> Load_Project_all_path(FString InputPath, FString& out_num);

	static void Print_Log(FString inputstring);
	static void proofread_Project_Down_info(FString input_path, const TArray<FDownload_p_InfoSon>& InputDownInfos,
		TArray<FDownload_p_InfoSon>& OutDownInfos);
	static TArray<int32> S_int_sort(const TArray<int32>& inputint, const bool& LargeToSmall);
};
