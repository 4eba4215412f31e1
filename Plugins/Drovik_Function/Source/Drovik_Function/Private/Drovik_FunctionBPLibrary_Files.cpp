// The library's file, folder and disk operations: thin layers over the engine's file services that differ
// in how they prepare the path and in which out-lists they empty first.
#include "Drovik_FunctionBPLibrary.h"

#include "HAL/FileManager.h"
#include "HAL/PlatformFileManager.h"
#include "HAL/PlatformMisc.h"
#include "Misc/Paths.h"

#include <utility>

bool UDrovik_FunctionBPLibrary::BP_CopysSomething(FString InFiles, FString ToFiles)
{
	if (InFiles.IsEmpty() || ToFiles.IsEmpty())
	{
		return false;
	}
	// Both paths go to the file manager as given; it resolves relative ones itself.
	return IFileManager::Get().Copy(*ToFiles, *InFiles, true, false, false, nullptr, FILEREAD_None, FILEWRITE_None) ==
		COPY_OK;
}

void UDrovik_FunctionBPLibrary::BP_DeleteSomething(FString DirPath, bool& Deleteit)
{
	const FString Full = FPaths::ConvertRelativePathToFull(DirPath);
	Deleteit = FPlatformFileManager::Get().GetPlatformFile().DeleteFile(*Full);
}

void UDrovik_FunctionBPLibrary::BP_Delete_dir(FString DirPath, bool& Deleteit)
{
	// An empty path would stand for the executable's folder; it deletes nothing instead.
	if (DirPath.IsEmpty())
	{
		Deleteit = false;
		return;
	}
	const FString Full = FPaths::ConvertRelativePathToFull(DirPath);
	Deleteit = FPlatformFileManager::Get().GetPlatformFile().DeleteDirectoryRecursively(*Full);
}

void UDrovik_FunctionBPLibrary::BP_FindsAllDir(FString DirPath, TArray<FString>& tempString)
{
	// The wildcard is joined without a separator: a path without its closing "/" lists the parent's folders
	// whose names begin with the last part of the path. The list is appended to, never emptied.
	const FString Full = FPaths::ConvertRelativePathToFull(DirPath);
	const FString Pattern = Full + TEXT("*");
	IFileManager& FileManager = IFileManager::Get();
	if (FileManager.DirectoryExists(*Full))
	{
		FileManager.FindFiles(tempString, *Pattern, false, true);
	}
}

void UDrovik_FunctionBPLibrary::BP_FindsAllfile(FString DirPath, FString Filter, TArray<FString>& tempString,
	const bool Currentfolder)
{
	const FString Full = FPaths::ConvertRelativePathToFull(DirPath);
	tempString.Empty();
	IFileManager& FileManager = IFileManager::Get();
	// Currentfolder set means the whole tree (full paths), not the current folder alone (bare names).
	if (Currentfolder)
	{
		FileManager.FindFilesRecursive(tempString, *Full, *Filter, true, false, true);
		return;
	}
	const FString Pattern = Full + Filter;
	if (FileManager.DirectoryExists(*Full))
	{
		FileManager.FindFiles(tempString, *Pattern, true, false);
	}
}

void UDrovik_FunctionBPLibrary::BP_FindsSomething(FString DirPath, FString filenames, bool& Findit, FString& outpath)
{
	Findit = C_FindsSomething(std::move(DirPath), std::move(filenames), outpath);
}

bool UDrovik_FunctionBPLibrary::C_FindsSomething(FString DirPath, FString filenames, FString& outpath)
{
	const FString Full = FPaths::ConvertRelativePathToFull(DirPath);
	outpath.Empty();
	// The walk goes level by level, so the first match lies on the shallowest level that holds one.
	TArray<FString> Found;
	IFileManager::Get().FindFilesRecursive(Found, *Full, *filenames, true, false, true);
	if (Found.IsEmpty())
	{
		return false;
	}
	outpath = Found[0];
	return true;
}

bool UDrovik_FunctionBPLibrary::BP_HasEnoughSpace(const int32& Input_MB)
{
	if (Input_MB <= 0)
	{
		return true;
	}
	uint64 Total = 0;
	uint64 Free = 0;
	const bool bQueried = FPlatformMisc::GetDiskTotalAndFreeSpace(FPaths::ProjectDir(), Total, Free);
	constexpr uint64 BytesPerMegabyte = 1024 * 1024;
	return bQueried && Free >= static_cast<uint64>(Input_MB) * BytesPerMegabyte;
}
