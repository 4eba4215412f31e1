/*
 * Names the temporary files used while a target is written. The name comes from a hash of the
 * target's resolved path, so the same path gets the same name on every run. For puts it in the
 * project's temporary folder and BesideTarget next to the target; clean-up deletes that folder
 * whole and does not look for names made beside a target.
 */
#include "HAL/TemporaryFileName.h"

#include "HAL/FileLocation.h"
#include "HAL/PlatformFileManager.h"
#include "Misc/App.h"
#include "Misc/Paths.h"

#include <string>

namespace
{
constexpr size_t HashDigits = 16;

// FNV-1a over the target's full path: stable across runs and builds, which the clean-up of a later write
// relies on.
std::string HashDigitsOf(const std::string& Path)
{
	uint64 Hash = 14695981039346656037ull;
	for (const char Character : Path)
	{
		Hash ^= static_cast<unsigned char>(Character);
		Hash *= 1099511628211ull;
	}
	std::string Digits(HashDigits, '0');
	for (size_t Index = 0; Index < HashDigits; ++Index)
	{
		// The highest digit comes first: Index 0 shifts by 60 bits, Index 15 by none, and leading
		// zeros stay.
		Digits[Index] = "0123456789abcdef"[(Hash >> (4 * (HashDigits - 1 - Index))) & 0xF];
	}
	return Digits;
}
}

FString FTemporaryFileName::Directory()
{
	return FPaths::ConvertRelativePathToFull(FPaths::ProjectSavedDir()) + FApp::GetProjectName() + TEXT(".tmp/");
}

FString FTemporaryFileName::For(const FString& Target)
{
	return Directory() + FString(HashDigitsOf(FFileLocation::Resolve(Target.View())) + ".tmp");
}

FString FTemporaryFileName::BesideTarget(const FString& Target, int32 Attempt)
{
	const std::string Path = FFileLocation::Resolve(Target.View());
	std::string Name = Path.substr(0, Path.find_last_of('/') + 1) + ".corv-" + HashDigitsOf(Path);
	if (Attempt > 0)
	{
		// Attempt 0 has no suffix; attempt 2 ends in "-2.tmp".
		Name += '-' + std::to_string(Attempt);
	}
	return FString(Name + ".tmp");
}

bool FTemporaryFileName::DeleteLeftovers()
{
	return FPlatformFileManager::Get().GetPlatformFile().DeleteDirectoryRecursively(*Directory());
}

void FTemporaryFileName::DeleteLeftoversBelow(const FString& Directory)
{
	// Qualified, because the parameter hides the method of the same name.
	if (FTemporaryFileName::Directory().StartsWith(FPaths::ConvertRelativePathToFull(Directory), ESearchCase::CaseSensitive))
	{
		DeleteLeftovers();
	}
}
