#pragma once

#include <map>
#include <mutex>
#include <string>

enum class EFileOperation
{
	Rename,
	Delete,
	Create,
	Flush,
};

// What happens to one file operation.
enum class EFaultAction
{
	Perform,
	FailWithIoError,
	FailWithNoSpace,
	KillBefore,
	KillAfter,
};

// The plan of the file-fault library, read once from the environment (see FileFaultVariables.h): which
// operations count, where they are recorded, and which one is faulted. Safe to call from any thread; its
// own file writes go straight to the kernel, never through the library's interposed calls.
class FFaultPlan
{
public:
	static FFaultPlan& Get();

	// Counts an operation of Kind on Path (a full path, already normalised) when it lies below the watched
	// folder, records it, and says what to do with it.
	EFaultAction Decide(EFileOperation Kind, const std::string& Path);

	// The full, lexically normalised form of Path; relative paths are taken from the directory of
	// DirectoryDescriptor (AT_FDCWD: the working directory). Empty when that directory is not known.
	static std::string Resolve(int DirectoryDescriptor, const char* Path);
	// The path of an open descriptor; empty when it has none.
	static std::string PathOf(int Descriptor);

private:
	FFaultPlan();

	bool IsWatched(const std::string& Path) const;

	std::string Below;
	int RecordDescriptor = -1;
	std::string FaultKey;
	int FaultOccurrence = 0;
	EFaultAction Fault = EFaultAction::Perform;

	std::mutex Lock;
	std::map<std::string, int> Occurrences;
};
