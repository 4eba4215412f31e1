#include "HAL/TemporaryFileName.h"

#include "HAL/DirectoryReader.h"
#include "Misc/Paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace
{
constexpr char Prefix[] = ".corv-";
constexpr char Suffix[] = ".tmp";
constexpr size_t PrefixLength = sizeof(Prefix) - 1;
constexpr size_t SuffixLength = sizeof(Suffix) - 1;
constexpr size_t HashDigits = 16;

// FNV-1a over the bare name: stable across runs and builds, which the clean-up of a later write relies on.
uint64 HashName(const char* Name, size_t Length)
{
	uint64 Hash = 14695981039346656037ull;
	for (size_t Index = 0; Index < Length; ++Index)
	{
		Hash ^= static_cast<unsigned char>(Name[Index]);
		Hash *= 1099511628211ull;
	}
	return Hash;
}

void DeleteLeftoversIn(FDirectoryReader& Folder)
{
	FDirectoryReader::FEntry Entry;
	while (Folder.Next(Entry))
	{
		if (Entry.Kind == FDirectoryReader::EKind::Directory)
		{
			FDirectoryReader Below(Folder.Descriptor(), Entry.Name);
			DeleteLeftoversIn(Below);
		}
		else if (Entry.Kind == FDirectoryReader::EKind::File && FTemporaryFileName::IsTemporary(Entry.Name))
		{
			::unlinkat(Folder.Descriptor(), Entry.Name, 0);
		}
	}
}
}

FString FTemporaryFileName::For(const FString& Target)
{
	const std::string Path = Target.ToStdString();
	const size_t NameStart = Path.find_last_of('/') == std::string::npos ? 0 : Path.find_last_of('/') + 1;
	const uint64 Hash = HashName(Path.data() + NameStart, Path.size() - NameStart);
	char Digits[HashDigits + 1];
	for (size_t Index = 0; Index < HashDigits; ++Index)
	{
		Digits[Index] = "0123456789abcdef"[(Hash >> (4 * (HashDigits - 1 - Index))) & 0xF];
	}
	Digits[HashDigits] = '\0';
	return FString(Path.substr(0, NameStart) + Prefix + Digits + Suffix);
}

bool FTemporaryFileName::IsTemporary(const char* FileName)
{
	if (std::strlen(FileName) != PrefixLength + HashDigits + SuffixLength ||
		std::strncmp(FileName, Prefix, PrefixLength) != 0 ||
		std::strcmp(FileName + PrefixLength + HashDigits, Suffix) != 0)
	{
		return false;
	}
	for (size_t Index = PrefixLength; Index < PrefixLength + HashDigits; ++Index)
	{
		const char Digit = FileName[Index];
		if (!((Digit >= '0' && Digit <= '9') || (Digit >= 'a' && Digit <= 'f')))
		{
			return false;
		}
	}
	return true;
}

void FTemporaryFileName::DeleteLeftoversBelow(const FString& Directory)
{
	FDirectoryReader Folder(*FPaths::ConvertRelativePathToFull(Directory));
	DeleteLeftoversIn(Folder);
}
