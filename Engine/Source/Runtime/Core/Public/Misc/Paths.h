#pragma once

#include "Containers/UnrealString.h"

struct FPaths
{
	// "../../../<project>/": the project folder relative to the executable's folder, as in a packaged
	// build where the executable lives in <project>/Binaries/<Platform>/.
	static FString ProjectDir();
	static FString ProjectConfigDir() { return ProjectDir() + TEXT("Config/"); }
	static FString ProjectSavedDir() { return ProjectDir() + TEXT("Saved/"); }
	static FString ProjectLogDir() { return ProjectSavedDir() + TEXT("Logs/"); }

	// Absolute against the executable's folder (an absolute path stays absolute), "\" turned into "/",
	// "." and ".." segments collapsed. A closing "/" stays, and an empty path gives the executable's folder.
	static FString ConvertRelativePathToFull(const FString& InPath);
	static bool IsRelative(const FString& InPath);

	// The part after the last "/" or "\"; empty when the path ends in a separator.
	static FString GetCleanFilename(const FString& InPath);
};
