/*
 * Decides for each file operation whether it is performed, failed or turned into a kill. The
 * constructor reads the plan from the environment once; callers then turn their argument into a
 * full path with Resolve or PathOf and pass it to Decide. Decide counts operations by a key of
 * kind and path, and the fault applies when both key and count equal the planned ones. Both sides
 * build the key alike from normalised paths, so a change to one must be made to the other.
 */
#include "FaultPlan.h"

#include "FileFaultVariables.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
const char* KindName(EFileOperation Kind)
{
	switch (Kind)
	{
	case EFileOperation::Rename:
		return FileFaultVariables::Rename;
	case EFileOperation::Delete:
		return FileFaultVariables::Delete;
	case EFileOperation::Create:
		return FileFaultVariables::Create;
	case EFileOperation::Flush:
		return FileFaultVariables::Flush;
	}
	return "";
}

// An empty or unknown word gives Perform, so such a plan still counts and records but faults
// nothing.
EFaultAction ActionNamed(const std::string& Name)
{
	const std::pair<const char*, EFaultAction> Actions[] = {
		{FileFaultVariables::FailWithIoError, EFaultAction::FailWithIoError},
		{FileFaultVariables::FailWithNoSpace, EFaultAction::FailWithNoSpace},
		{FileFaultVariables::KillBefore, EFaultAction::KillBefore},
		{FileFaultVariables::KillAfter, EFaultAction::KillAfter},
	};
	for (const auto& [Word, Action] : Actions)
	{
		if (Name == Word)
		{
			return Action;
		}
	}
	return EFaultAction::Perform;
}

std::string Variable(const char* Name)
{
	const char* Value = std::getenv(Name);
	return Value ? Value : "";
}

// Collapses "//", "/./" and "/../" without asking the disk: the process may name a path that does not
// exist yet, and the test names the same path the same way.
std::string Normalised(const std::string& Path)
{
	std::vector<std::string> Parts;
	size_t Start = 0;
	// Start may equal the size, as after a trailing slash; the part is then empty and is skipped.
	// For example, "/a//b/../c" collects a and b, drops b at "..", adds c and gives "/a/c".
	while (Start <= Path.size())
	{
		const size_t End = std::min(Path.find('/', Start), Path.size());
		const std::string Part = Path.substr(Start, End - Start);
		if (Part == "..")
		{
			// At the root ".." has nothing to remove and stays there.
			if (!Parts.empty())
			{
				Parts.pop_back();
			}
		}
		else if (!Part.empty() && Part != ".")
		{
			Parts.push_back(Part);
		}
		Start = End + 1;
	}
	std::string Result;
	for (const std::string& Part : Parts)
	{
		Result += "/" + Part;
	}
	return Result.empty() ? "/" : Result;
}

// The target of a symbolic link of /proc (a descriptor's path); empty when it has none that fits.
std::string LinkTarget(const std::string& Link)
{
	std::vector<char> Buffer(1 << 16);
	const ssize_t Length = ::readlink(Link.c_str(), Buffer.data(), Buffer.size());
	// readlink does not report truncation, so a completely filled buffer counts as too long. A
	// target without a leading slash, such as that of a pipe or socket, is not a path.
	if (Length <= 0 || static_cast<size_t>(Length) == Buffer.size() || Buffer[0] != '/')
	{
		return {};
	}
	return std::string(Buffer.data(), static_cast<size_t>(Length));
}

// Continues after a short write and retries when a signal interrupts; on another error the rest of
// the text is dropped.
void WriteWhole(int Descriptor, const std::string& Text)
{
	size_t Written = 0;
	while (Written < Text.size())
	{
		const ssize_t Count = ::write(Descriptor, Text.data() + Written, Text.size() - Written);
		if (Count < 0 && errno == EINTR)
		{
			continue;
		}
		if (Count <= 0)
		{
			return;
		}
		Written += static_cast<size_t>(Count);
	}
}
}

FFaultPlan& FFaultPlan::Get()
{
	static FFaultPlan Plan;
	return Plan;
}

FFaultPlan::FFaultPlan()
{
	const std::string Folder = Variable(FileFaultVariables::Below);
	// Normalising an empty string would give "/", so an unset folder is kept empty, which
	// IsWatched takes as nothing watched.
	Below = Folder.empty() ? std::string() : Normalised(Folder);
	const std::string RecordPath = Variable(FileFaultVariables::Record);
	if (!RecordPath.empty())
	{
		// Straight to the kernel: the interposed open would ask this plan while it is being made.
		RecordDescriptor = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, RecordPath.c_str(),
			O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
	}
	const std::string Kind = Variable(FileFaultVariables::Kind);
	const std::string Path = Variable(FileFaultVariables::Path);
	Fault = ActionNamed(Variable(FileFaultVariables::Action));
	// Counting starts at 1, so the 0 that atoi gives for an unset variable matches no operation.
	FaultOccurrence = std::atoi(Variable(FileFaultVariables::Occurrence).c_str());
	FaultKey = Kind + "\t" + (Path.empty() ? std::string() : Normalised(Path));
}

bool FFaultPlan::IsWatched(const std::string& Path) const
{
	// The character after the prefix must be a slash: with "/tmp/a" watched, "/tmp/a" and
	// "/tmp/a/x" count but "/tmp/ab" does not.
	return !Below.empty() && Path.compare(0, Below.size(), Below) == 0 &&
		(Path.size() == Below.size() || Path[Below.size()] == '/');
}

EFaultAction FFaultPlan::Decide(EFileOperation Kind, const std::string& Path)
{
	if (!IsWatched(Path))
	{
		return EFaultAction::Perform;
	}
	const std::string Key = std::string(KindName(Kind)) + "\t" + Path;
	// Held while the line is written too, so that threads record their operations in the order
	// they were counted.
	const std::lock_guard<std::mutex> Guard(Lock);
	// A key not seen before starts at 0 in the map, so its first operation is number 1.
	const int Occurrence = ++Occurrences[Key];
	if (RecordDescriptor >= 0)
	{
		WriteWhole(RecordDescriptor, Key + "\t" + std::to_string(Occurrence) + "\n");
	}
	return Key == FaultKey && Occurrence == FaultOccurrence ? Fault : EFaultAction::Perform;
}

std::string FFaultPlan::Resolve(int DirectoryDescriptor, const char* Path)
{
	if (!Path)
	{
		return {};
	}
	if (Path[0] == '/')
	{
		return Normalised(Path);
	}
	const std::string Directory = DirectoryDescriptor == AT_FDCWD ? LinkTarget("/proc/self/cwd")
																  : PathOf(DirectoryDescriptor);
	// An unknown directory gives an empty path, which is never watched, so the operation goes
	// ahead uncounted.
	return Directory.empty() ? std::string() : Normalised(Directory + "/" + Path);
}

std::string FFaultPlan::PathOf(int Descriptor)
{
	return LinkTarget("/proc/self/fd/" + std::to_string(Descriptor));
}
