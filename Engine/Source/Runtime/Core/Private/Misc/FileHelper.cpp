/*
 * Loads whole files as text or bytes and saves either kind through WriteFileAtomically. Both loads
 * go through ReadWholeFile; the text load then decodes by the byte-order mark, while the array
 * load keeps the bytes as they are. Text is saved as the string's own bytes, with no mark added.
 */
#include "Misc/FileHelper.h"

#include "Containers/StringConv.h"
#include "HAL/FileSystemInternal.h"
#include "HAL/RegularFile.h"

#include <cerrno>
#include <string>
#include <unistd.h>

namespace
{
bool ReadWholeFile(const TCHAR* Filename, std::string& OutBytes)
{
	OutBytes.clear();
	const FRegularFile File(Filename);
	if (!File.IsOpen())
	{
		return false;
	}
	// The size only saves reallocations. The loop runs until read returns 0, so a file whose size
	// changes meanwhile is still read to its end.
	OutBytes.reserve(static_cast<size_t>(File.Info().st_size));
	char Buffer[1 << 16];
	for (;;)
	{
		const ssize_t Read = ::read(File.Descriptor(), Buffer, sizeof(Buffer));
		if (Read == 0)
		{
			return true;
		}
		if (Read < 0)
		{
			// A signal cut the call short before any byte arrived, so the read is simply repeated.
			if (errno == EINTR)
			{
				continue;
			}
			// Drops the chunks already read, so a failure never hands back part of a file.
			OutBytes.clear();
			return false;
		}
		OutBytes.append(Buffer, static_cast<size_t>(Read));
	}
}

// UTF-16 after its byte-order mark.
FString Utf16ToText(std::string_view Bytes, bool bBigEndian)
{
	std::u16string Units;
	Units.reserve(Bytes.size() / 2);
	// Starts behind the two mark bytes and takes whole pairs only. Little-endian FF FE 41 00
	// yields one unit, 0x00 << 8 | 0x41 = 0x0041, the letter A.
	for (size_t Index = 2; Index + 1 < Bytes.size(); Index += 2)
	{
		const uint8 First = static_cast<uint8>(Bytes[Index]);
		const uint8 Second = static_cast<uint8>(Bytes[Index + 1]);
		Units += static_cast<char16_t>(bBigEndian ? (First << 8 | Second) : (Second << 8 | First));
	}
	return FUTF16ToTCHAR(Units.data(), static_cast<int32>(Units.size())).ToString();
}
}

bool FFileHelper::LoadFileToString(FString& Result, const TCHAR* Filename)
{
	std::string Bytes;
	if (!ReadWholeFile(Filename, Bytes))
	{
		Result.Empty();
		return false;
	}
	const std::string_view View = Bytes;
	// UTF-16 needs an even byte count, so an odd-sized file that begins with such a mark falls to
	// the last branch and keeps its bytes unchanged.
	if (View.size() % 2 == 0 && (View.starts_with("\xFF\xFE") || View.starts_with("\xFE\xFF")))
	{
		Result = Utf16ToText(View, View[0] == '\xFE');
	}
	else if (View.starts_with("\xEF\xBB\xBF"))
	{
		Result = FString(View.substr(3));
	}
	else
	{
		Result = FString(std::move(Bytes));
	}
	return true;
}

bool FFileHelper::LoadFileToArray(TArray<uint8>& Result, const TCHAR* Filename)
{
	std::string Bytes;
	const bool bRead = ReadWholeFile(Filename, Bytes);
	// After a failed read Bytes is empty, so Result loses its earlier content as well.
	Result.SetNumUninitialized(static_cast<int32>(Bytes.size()));
	std::copy(Bytes.begin(), Bytes.end(), Result.GetData());
	return bRead;
}

bool FFileHelper::SaveArrayToFile(const TArray<uint8>& Array, const TCHAR* Filename)
{
	return CorvFileSystem::WriteFileAtomically(FString(Filename), [&](int Descriptor) {
		return CorvFileSystem::WriteAll(Descriptor, Array.GetData(), static_cast<size_t>(Array.Num()));
	});
}

namespace
{
bool SaveString(const FString& String, const TCHAR* Filename, bool bDurable)
{
	// The length is passed explicitly, so a NUL inside the text is written like any other byte and
	// the terminator is not.
	return CorvFileSystem::WriteFileAtomically(
		FString(Filename),
		[&](int Descriptor) { return CorvFileSystem::WriteAll(Descriptor, *String, static_cast<size_t>(String.Len())); },
		bDurable);
}
}

bool FFileHelper::SaveStringToFile(const FString& String, const TCHAR* Filename)
{
	return SaveString(String, Filename, false);
}

bool FFileHelper::SaveStringToFileDurably(const FString& String, const TCHAR* Filename)
{
	return SaveString(String, Filename, true);
}
