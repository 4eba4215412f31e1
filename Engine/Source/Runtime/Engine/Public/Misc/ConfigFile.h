#pragma once

#include "Containers/Array.h"
#include "Containers/UnrealString.h"

// The settings of one ini file: "[Section]" lines open a section, "Key=Value" lines inside it set a
// value. Section and key names ignore ASCII case, white space around names and values is dropped, and a
// value wrapped in double quotes loses them. Lines starting with ';' or '#', lines without '=' and lines
// before the first section are ignored. A key set twice keeps the later value.
class FConfigFile
{
public:
	void ProcessInputFileContents(const FString& Contents);

	bool GetString(const FString& Section, const FString& Key, FString& OutValue) const;
	void SetString(const FString& Section, const FString& Key, const FString& Value);
	void Empty() { Sections.Empty(); }

private:
	struct FEntry
	{
		FString Key;
		FString Value;
	};
	struct FSection
	{
		FString Name;
		TArray<FEntry> Entries;
	};

	// Index into Sections, or INDEX_NONE.
	int32 FindSection(const FString& Section) const;

	TArray<FSection> Sections;
};
