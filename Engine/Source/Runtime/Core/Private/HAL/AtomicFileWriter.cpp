/*
 * Collects writes in a temporary file until FinishTemporary settles it: Commit tells it whether
 * all writes succeeded, Discard and the destructor tell it false.
 */
#include "HAL/AtomicFileWriter.h"

#include "HAL/FileLocation.h"
#include "HAL/FileSystemInternal.h"

FAtomicFileWriter::FAtomicFileWriter(const FString& InTarget) : Target(FFileLocation::Resolve(InTarget.View()))
{
	FileDescriptor = CorvFileSystem::OpenTemporaryFor(Target, Temporary);
	if (FileDescriptor < 0)
	{
		SetError();
	}
}

FAtomicFileWriter::~FAtomicFileWriter()
{
	Discard();
}

void FAtomicFileWriter::Serialize(void* Data, int64 Num)
{
	// After the first failure later writes are skipped, and the error makes Commit fail too.
	if (!IsError() && !CorvFileSystem::WriteAll(FileDescriptor, Data, static_cast<size_t>(Num)))
	{
		SetError();
	}
}

bool FAtomicFileWriter::Commit()
{
	if (FileDescriptor < 0)
	{
		return false;
	}
	const bool bCommitted = CorvFileSystem::FinishTemporary(FileDescriptor, Temporary, Target, !IsError());
	// Cleared on success and failure alike, so the destructor does not finish the file twice.
	FileDescriptor = -1;
	if (!bCommitted)
	{
		SetError();
	}
	return bCommitted;
}

void FAtomicFileWriter::Discard()
{
	if (FileDescriptor >= 0)
	{
		CorvFileSystem::FinishTemporary(FileDescriptor, Temporary, Target, false);
		FileDescriptor = -1;
	}
}
