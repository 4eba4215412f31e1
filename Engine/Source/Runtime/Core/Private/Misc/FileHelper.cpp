#include "Misc/FileHelper.h"

#include "HAL/FileSystemInternal.h"
#include "Misc/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class FScopedFileDescriptor
{
public:
	explicit FScopedFileDescriptor(int InDescriptor) : Descriptor(InDescriptor) {}
	~FScopedFileDescriptor()
	{
		if (Descriptor >= 0)
		{
			::close(Descriptor);
		}
	}
	FScopedFileDescriptor(const FScopedFileDescriptor&) = delete;
	FScopedFileDescriptor& operator=(const FScopedFileDescriptor&) = delete;
	int Get() const { return Descriptor; }

private:
	int Descriptor;
};

bool ReadWholeFile(const TCHAR* Filename, std::string& OutBytes)
{
	OutBytes.clear();
	const FString Full = FPaths::ConvertRelativePathToFull(Filename);
	FScopedFileDescriptor File(::open(*Full, O_RDONLY | O_CLOEXEC));
	struct stat Info;
	if (File.Get() < 0 || ::fstat(File.Get(), &Info) != 0 || !S_ISREG(Info.st_mode))
	{
		return false;
	}
	OutBytes.reserve(static_cast<size_t>(Info.st_size));
	char Buffer[1 << 16];
	for (;;)
	{
		const ssize_t Read = ::read(File.Get(), Buffer, sizeof(Buffer));
		if (Read == 0)
		{
			return true;
		}
		if (Read < 0)
		{
			if (errno == EINTR)
			{
				continue;
			}
			OutBytes.clear();
			return false;
		}
		OutBytes.append(Buffer, static_cast<size_t>(Read));
	}
}

void AppendUtf8(std::string& Out, uint32 CodePoint)
{
	if (CodePoint < 0x80)
	{
		Out += static_cast<char>(CodePoint);
	}
	else if (CodePoint < 0x800)
	{
		Out += static_cast<char>(0xC0 | (CodePoint >> 6));
		Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
	}
	else if (CodePoint < 0x10000)
	{
		Out += static_cast<char>(0xE0 | (CodePoint >> 12));
		Out += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
		Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
	}
	else
	{
		Out += static_cast<char>(0xF0 | (CodePoint >> 18));
		Out += static_cast<char>(0x80 | ((CodePoint >> 12) & 0x3F));
		Out += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
		Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
	}
}

// UTF-16 after its byte-order mark; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view Bytes, bool bBigEndian)
{
	std::string Out;
	Out.reserve(Bytes.size());
	const auto UnitAt = [&](size_t Index) -> uint32 {
		const uint8 First = static_cast<uint8>(Bytes[Index]);
		const uint8 Second = static_cast<uint8>(Bytes[Index + 1]);
		return bBigEndian ? (First << 8 | Second) : (Second << 8 | First);
	};
	for (size_t Index = 2; Index + 1 < Bytes.size(); Index += 2)
	{
		const uint32 Unit = UnitAt(Index);
		if (Unit >= 0xD800 && Unit < 0xDC00 && Index + 3 < Bytes.size())
		{
			const uint32 Low = UnitAt(Index + 2);
			if (Low >= 0xDC00 && Low < 0xE000)
			{
				AppendUtf8(Out, 0x10000 + ((Unit - 0xD800) << 10) + (Low - 0xDC00));
				Index += 2;
				continue;
			}
		}
		AppendUtf8(Out, (Unit >= 0xD800 && Unit < 0xE000) ? 0xFFFD : Unit);
	}
	return Out;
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
	if (View.size() % 2 == 0 && (View.starts_with("\xFF\xFE") || View.starts_with("\xFE\xFF")))
	{
		Result = FString(Utf16ToUtf8(View, View[0] == '\xFE'));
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
	Result.SetNumUninitialized(static_cast<int32>(Bytes.size()));
	std::copy(Bytes.begin(), Bytes.end(), Result.GetData());
	return bRead;
}

bool FFileHelper::SaveArrayToFile(const TArray<uint8>& Array, const TCHAR* Filename)
{
	return CorvFileSystem::WriteFileAtomically(FPaths::ConvertRelativePathToFull(Filename), [&](int Descriptor) {
		return CorvFileSystem::WriteAll(Descriptor, Array.GetData(), static_cast<size_t>(Array.Num()));
	});
}

bool FFileHelper::SaveStringToFile(const FString& String, const TCHAR* Filename)
{
	return CorvFileSystem::WriteFileAtomically(FPaths::ConvertRelativePathToFull(Filename), [&](int Descriptor) {
		return CorvFileSystem::WriteAll(Descriptor, *String, static_cast<size_t>(String.Len()));
	});
}
