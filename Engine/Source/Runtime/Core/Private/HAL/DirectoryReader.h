#pragma once

#include <dirent.h>

// Owns one open directory stream and hands out its entries one by one, "." and ".." left out, in the order
// the platform lists them. The kind comes from the directory entry itself where the file system records it,
// so a listing costs no stat per entry; a symbolic link is reported as a link, never followed.
class FDirectoryReader
{
public:
	enum class EKind
	{
		File,
		Directory,
		Link,
		Other,
	};

	struct FEntry
	{
		const char* Name; // valid until the next call of Next
		EKind Kind;
	};

	// Opens the directory Name inside the open directory ParentDescriptor (a descriptor opened with O_PATH
	// will do); a link there is followed only with bFollowLink.
	FDirectoryReader(int ParentDescriptor, const char* Name, bool bFollowLink = false);
	~FDirectoryReader();
	FDirectoryReader(const FDirectoryReader&) = delete;
	FDirectoryReader& operator=(const FDirectoryReader&) = delete;

	bool IsOpen() const { return Stream != nullptr; }
	// The stream's descriptor, for calls relative to this directory (openat, fstatat, unlinkat).
	int Descriptor() const;
	// False when the listing is done.
	bool Next(FEntry& OutEntry);

private:
	DIR* Stream = nullptr;
};
