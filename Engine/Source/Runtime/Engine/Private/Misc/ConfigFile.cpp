/*
 * Parses ini text into sections of key and value pairs and serves lookups by linear search.
 * Parsing stores each pair through SetString, so a repeated section is merged and the last value
 * of a repeated key wins. Lines before the first section header, and lines without an equals sign,
 * are ignored.
 */
#include "Misc/ConfigFile.h"

#include <string_view>

namespace
{
std::string_view Trim(std::string_view Text)
{
	// Carriage returns count as blanks, so files with Windows line endings parse the same.
	const size_t First = Text.find_first_not_of(" \t\r");
	if (First == std::string_view::npos)
	{
		return {};
	}
	const size_t Last = Text.find_last_not_of(" \t\r");
	return Text.substr(First, Last - First + 1);
}

std::string_view Unquote(std::string_view Value)
{
	// The size check stops a lone quote from serving as both ends.
	if (Value.size() >= 2 && Value.front() == '"' && Value.back() == '"')
	{
		return Value.substr(1, Value.size() - 2);
	}
	return Value;
}
}

void FConfigFile::ProcessInputFileContents(const FString& Contents)
{
	std::string_view Remaining = Contents.View();
	FString CurrentSection;
	bool bInSection = false;
	while (!Remaining.empty())
	{
		const size_t LineEnd = Remaining.find('\n');
		const std::string_view Line = Trim(Remaining.substr(0, LineEnd));
		Remaining = LineEnd == std::string_view::npos ? std::string_view() : Remaining.substr(LineEnd + 1);

		if (Line.empty() || Line.front() == ';' || Line.front() == '#')
		{
			continue;
		}
		// Different first and last characters imply at least two, so the subtraction below cannot
		// wrap.
		if (Line.front() == '[' && Line.back() == ']')
		{
			CurrentSection = FString(Trim(Line.substr(1, Line.size() - 2)));
			bInSection = true;
			continue;
		}
		const size_t Equals = Line.find('=');
		if (!bInSection || Equals == std::string_view::npos)
		{
			continue;
		}
		const std::string_view Key = Trim(Line.substr(0, Equals));
		if (!Key.empty())
		{
			// Trimming comes before unquoting, so blanks inside quotes survive: Name = " a "
			// stores the value with both blanks.
			SetString(CurrentSection, FString(Key), FString(Unquote(Trim(Line.substr(Equals + 1)))));
		}
	}
}

int32 FConfigFile::FindSection(const FString& Section) const
{
	for (int32 Index = 0; Index < Sections.Num(); ++Index)
	{
		if (Sections[Index].Name == Section)
		{
			return Index;
		}
	}
	return INDEX_NONE;
}

bool FConfigFile::GetString(const FString& Section, const FString& Key, FString& OutValue) const
{
	const int32 SectionIndex = FindSection(Section);
	if (SectionIndex == INDEX_NONE)
	{
		return false;
	}
	for (const FEntry& Entry : Sections[SectionIndex].Entries)
	{
		if (Entry.Key == Key)
		{
			OutValue = Entry.Value;
			return true;
		}
	}
	return false;
}

void FConfigFile::SetString(const FString& Section, const FString& Key, const FString& Value)
{
	const int32 SectionIndex = FindSection(Section);
	FSection& Target = SectionIndex == INDEX_NONE ? Sections.Emplace_GetRef(FSection{Section, {}}) : Sections[SectionIndex];
	for (FEntry& Entry : Target.Entries)
	{
		if (Entry.Key == Key)
		{
			Entry.Value = Value;
			return;
		}
	}
	Target.Entries.Add({Key, Value});
}
