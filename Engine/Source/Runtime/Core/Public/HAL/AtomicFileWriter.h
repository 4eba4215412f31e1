#pragma once

#include "Containers/UnrealString.h"
#include "Serialization/Archive.h"

#include <string>

// Writes one file in pieces so that it appears whole or not at all: the bytes go into the target's
// temporary file (FTemporaryFileName::For), which is made, with the target's missing folders, when the
// writer is made; Commit renames it over the target. A writer that is discarded, or destroyed before
// Commit, removes its temporary file and leaves an earlier file at the target as it was.
//
// One thread at a time: the bytes may arrive on one thread and Commit run on another, once the writing
// thread has handed the writer over.
class FAtomicFileWriter final : public FArchive
{
public:
	// Target is a full path or one relative to the base folder, taken as it is ("\" is a letter of a name).
	// When the temporary file cannot be made (a folder that cannot be created, a read-only target) the
	// writer starts in error.
	explicit FAtomicFileWriter(const FString& Target);
	~FAtomicFileWriter() override;

	void Serialize(void* Data, int64 Num) override;

	// True when every byte was written and the file now stands at the target.
	bool Commit();
	// Removes the temporary file; the target is not touched.
	void Discard();

private:
	FString Target;
	std::string Temporary;
	int FileDescriptor = -1;
};
