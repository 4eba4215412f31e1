#pragma once

#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Misc/ConfigFile.h"

// The engine's settings, one set per ini file, named by the file's full path. At start-up the engine
// reads the project's Config/DefaultGame.ini (GGameIni) and Config/DefaultEngine.ini (GEngineIni), then
// lays the command line's "-ini:Game:[Section]:Key=Value" and "-ini:Engine:[Section]:Key=Value" settings
// over them. Game thread only.
class FConfigCacheIni
{
public:
	// Starts the settings over from the two project files and the command line (FCommandLine). A missing
	// file gives no settings; a malformed override is skipped with a warning.
	static void InitializeConfigSystem();

	// False, Value unchanged, when the file, section or key is unknown.
	bool GetString(const TCHAR* Section, const TCHAR* Key, FString& Value, const FString& Filename) const;
	void SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const FString& Filename);

	// Replaces the settings held under Filename with the contents of that file. False when it cannot be
	// read; the name is then known with no settings.
	bool LoadFile(const FString& Filename);
	void ApplyCommandLineOverrides(const TCHAR* CommandLine);
	void Empty() { Files.Empty(); }

private:
	struct FNamedFile
	{
		FString Filename;
		FConfigFile File;
	};

	// Index into Files, or INDEX_NONE.
	int32 FindFile(const FString& Filename) const;
	FConfigFile& FindOrAddFile(const FString& Filename);

	TArray<FNamedFile> Files;
};

// Never null: before start-up it holds no settings.
extern FConfigCacheIni* GConfig;
// Full paths of the project's game and engine settings files, set at start-up.
extern FString GGameIni;
extern FString GEngineIni;
