/*
 * Holds the settings of several files in memory and answers lookups by file, section and key.
 * Initialization resolves the two project file names, loads both files, then writes command-line
 * overrides on top, so an override beats the value on disk. The global file names double as lookup
 * keys, so callers must pass the same resolved path that was used for loading.
 */
#include "Misc/ConfigCacheIni.h"

#include "Logging/LogMacros.h"
#include "Misc/CommandLine.h"
#include "Misc/FileHelper.h"
#include "Misc/Parse.h"
#include "Misc/Paths.h"

namespace
{
DEFINE_LOG_CATEGORY(LogConfig, Log)

FConfigCacheIni GConfigStorage;

const FString OverridePrefix = TEXT("-ini:");

// "<File>:[<Section>]:<Key>=<Value>", the part after "-ini:". The section is bracketed so that it may hold
// ':' and the value may hold ':' and '='.
struct FConfigOverride
{
	FString File;
	FString Section;
	FString Key;
	FString Value;
};

bool ParseOverride(std::string_view Text, FConfigOverride& Out)
{
	// For Engine:[S]:Key=a=b the marks are found at 6, 9 and 14, giving file Engine, section S,
	// key Key and value a=b. Searching for the first equals sign after the section leaves later
	// ones in the value.
	const size_t FileEnd = Text.find(":[");
	if (FileEnd == std::string_view::npos || FileEnd == 0)
	{
		return false;
	}
	const size_t SectionEnd = Text.find("]:", FileEnd + 2);
	if (SectionEnd == std::string_view::npos)
	{
		return false;
	}
	const size_t KeyEnd = Text.find('=', SectionEnd + 2);
	if (KeyEnd == std::string_view::npos || KeyEnd == SectionEnd + 2)
	{
		return false;
	}
	Out.File = FString(Text.substr(0, FileEnd));
	Out.Section = FString(Text.substr(FileEnd + 2, SectionEnd - FileEnd - 2));
	Out.Key = FString(Text.substr(SectionEnd + 2, KeyEnd - SectionEnd - 2));
	Out.Value = FString(Text.substr(KeyEnd + 1));
	// An empty section is refused only here, after Out has been filled, so Out is meaningful only
	// on true. An empty value is accepted.
	return !Out.Section.IsEmpty();
}
}

FConfigCacheIni* GConfig = &GConfigStorage;
FString GGameIni;
FString GEngineIni;

void FConfigCacheIni::InitializeConfigSystem()
{
	GGameIni = FPaths::ConvertRelativePathToFull(FPaths::ProjectConfigDir() + TEXT("DefaultGame.ini"));
	GEngineIni = FPaths::ConvertRelativePathToFull(FPaths::ProjectConfigDir() + TEXT("DefaultEngine.ini"));
	// Emptying first drops values from an earlier initialization. The overrides come last because
	// LoadFile clears a file's entries.
	GConfig->Empty();
	GConfig->LoadFile(GGameIni);
	GConfig->LoadFile(GEngineIni);
	GConfig->ApplyCommandLineOverrides(FCommandLine::Get());
}

int32 FConfigCacheIni::FindFile(const FString& Filename) const
{
	for (int32 Index = 0; Index < Files.Num(); ++Index)
	{
		if (Files[Index].Filename.Equals(Filename))
		{
			return Index;
		}
	}
	return INDEX_NONE;
}

FConfigFile& FConfigCacheIni::FindOrAddFile(const FString& Filename)
{
	const int32 Index = FindFile(Filename);
	// The reference points into the Files array, so it must not be kept across a call that may add
	// another file.
	return Index == INDEX_NONE ? Files.Emplace_GetRef(FNamedFile{Filename, {}}).File : Files[Index].File;
}

bool FConfigCacheIni::GetString(const TCHAR* Section, const TCHAR* Key, FString& Value, const FString& Filename) const
{
	const int32 Index = FindFile(Filename);
	// Reading an unknown file fails without creating an entry for it, whereas SetString adds one.
	return Index != INDEX_NONE && Files[Index].File.GetString(FString(Section), FString(Key), Value);
}

void FConfigCacheIni::SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const FString& Filename)
{
	FindOrAddFile(Filename).SetString(FString(Section), FString(Key), FString(Value));
}

bool FConfigCacheIni::LoadFile(const FString& Filename)
{
	FConfigFile& File = FindOrAddFile(Filename);
	// Cleared before reading, so a file that cannot be read ends up registered but empty rather
	// than keeping old values.
	File.Empty();
	FString Contents;
	if (!FFileHelper::LoadFileToString(Contents, *Filename))
	{
		return false;
	}
	File.ProcessInputFileContents(Contents);
	return true;
}

void FConfigCacheIni::ApplyCommandLineOverrides(const TCHAR* CommandLine)
{
	FString Token;
	while (CommandLine && FParse::Token(CommandLine, Token))
	{
		if (!Token.StartsWith(OverridePrefix))
		{
			continue;
		}
		FConfigOverride Override;
		if (!ParseOverride(Token.View().substr(static_cast<size_t>(OverridePrefix.Len())), Override))
		{
			UE_LOG(LogConfig, Warning, "Ignoring malformed setting %s (expected -ini:File:[Section]:Key=Value)", *Token);
			continue;
		}
		// Only these two short names are known; anything else is logged and skipped, and the
		// remaining tokens are still processed.
		const FString* Target = Override.File == TEXT("Game") ? &GGameIni : Override.File == TEXT("Engine") ? &GEngineIni : nullptr;
		if (!Target)
		{
			UE_LOG(LogConfig, Warning, "Ignoring setting %s: unknown settings file %s", *Token, *Override.File);
			continue;
		}
		UE_LOG(LogConfig, Log, "Setting [%s] %s=%s in %s from the command line", *Override.Section, *Override.Key,
			*Override.Value, *Override.File);
		SetString(*Override.Section, *Override.Key, *Override.Value, *Target);
	}
}
