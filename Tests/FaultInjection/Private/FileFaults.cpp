// The interposed file operations of the file-fault library: each asks the plan what to do, then fails,
// performs, or kills the process around the call of the next library in line (the C library, or a
// sanitizer runtime that wraps it).
#include "FaultPlan.h"
#include "FileFaultVariables.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace
{
template <typename TFunction>
TFunction Next(const char* Name)
{
	return reinterpret_cast<TFunction>(::dlsym(RTLD_NEXT, Name));
}

// Runs Call unless the plan fails the operation (then Failure is returned with errno set), killing the
// process before or after it when the plan says so.
template <typename TResult, typename TCall>
TResult Faulted(EFileOperation Kind, const std::string& Path, TResult Failure, TCall&& Call)
{
	const EFaultAction Action = FFaultPlan::Get().Decide(Kind, Path);
	switch (Action)
	{
	case EFaultAction::FailWithIoError:
		errno = EIO;
		return Failure;
	case EFaultAction::FailWithNoSpace:
		errno = ENOSPC;
		return Failure;
	case EFaultAction::KillBefore:
		::raise(SIGKILL);
		break;
	case EFaultAction::Perform:
	case EFaultAction::KillAfter:
		break;
	}
	const TResult Result = Call();
	if (Action == EFaultAction::KillAfter)
	{
		::raise(SIGKILL);
	}
	return Result;
}

bool Creates(int Flags)
{
	return (Flags & O_CREAT) != 0 || (Flags & O_TMPFILE) == O_TMPFILE;
}

// A mode is passed only with the flags that create.
mode_t ModeArgument(int Flags, va_list Arguments)
{
	return Creates(Flags) ? static_cast<mode_t>(va_arg(Arguments, int)) : 0;
}

template <typename TOpen>
int OpenFaulted(TOpen Real, int DirectoryDescriptor, const char* Path, int Flags, mode_t Mode)
{
	if (!Creates(Flags))
	{
		return Real(DirectoryDescriptor, Path, Flags, Mode);
	}
	return Faulted(EFileOperation::Create, FFaultPlan::Resolve(DirectoryDescriptor, Path), -1,
		[&] { return Real(DirectoryDescriptor, Path, Flags, Mode); });
}

bool OpensForWriting(const char* Mode)
{
	return Mode && (Mode[0] == 'w' || Mode[0] == 'a');
}

// Read at load time and then taken out of the environment, so that no child of the process inherits the
// library or its plan.
__attribute__((constructor)) void TakePlanFromEnvironment()
{
	FFaultPlan::Get();
	for (const char* Name : {FileFaultVariables::Below, FileFaultVariables::Record, FileFaultVariables::Kind,
			 FileFaultVariables::Path, FileFaultVariables::Occurrence, FileFaultVariables::Action, "LD_PRELOAD"})
	{
		::unsetenv(Name);
	}
}
}

extern "C"
{
int rename(const char* From, const char* To)
{
	static const auto Real = Next<int (*)(const char*, const char*)>("rename");
	return Faulted(EFileOperation::Rename, FFaultPlan::Resolve(AT_FDCWD, To), -1, [&] { return Real(From, To); });
}

int renameat(int FromDirectory, const char* From, int ToDirectory, const char* To)
{
	static const auto Real = Next<int (*)(int, const char*, int, const char*)>("renameat");
	return Faulted(EFileOperation::Rename, FFaultPlan::Resolve(ToDirectory, To), -1,
		[&] { return Real(FromDirectory, From, ToDirectory, To); });
}

int renameat2(int FromDirectory, const char* From, int ToDirectory, const char* To, unsigned int Flags)
{
	static const auto Real = Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
	return Faulted(EFileOperation::Rename, FFaultPlan::Resolve(ToDirectory, To), -1,
		[&] { return Real(FromDirectory, From, ToDirectory, To, Flags); });
}

int unlink(const char* Path)
{
	static const auto Real = Next<int (*)(const char*)>("unlink");
	return Faulted(EFileOperation::Delete, FFaultPlan::Resolve(AT_FDCWD, Path), -1, [&] { return Real(Path); });
}

int unlinkat(int Directory, const char* Path, int Flags)
{
	static const auto Real = Next<int (*)(int, const char*, int)>("unlinkat");
	return Faulted(EFileOperation::Delete, FFaultPlan::Resolve(Directory, Path), -1,
		[&] { return Real(Directory, Path, Flags); });
}

int rmdir(const char* Path)
{
	static const auto Real = Next<int (*)(const char*)>("rmdir");
	return Faulted(EFileOperation::Delete, FFaultPlan::Resolve(AT_FDCWD, Path), -1, [&] { return Real(Path); });
}

// The C library's remove calls its own unlink and rmdir, past the ones above.
int remove(const char* Path)
{
	static const auto Real = Next<int (*)(const char*)>("remove");
	return Faulted(EFileOperation::Delete, FFaultPlan::Resolve(AT_FDCWD, Path), -1, [&] { return Real(Path); });
}

int open(const char* Path, int Flags, ...)
{
	static const auto Real = Next<int (*)(const char*, int, ...)>("open");
	va_list Arguments;
	va_start(Arguments, Flags);
	const mode_t Mode = ModeArgument(Flags, Arguments);
	va_end(Arguments);
	return OpenFaulted([](int, const char* P, int F, mode_t M) { return Real(P, F, M); }, AT_FDCWD, Path, Flags, Mode);
}

int openat(int Directory, const char* Path, int Flags, ...)
{
	static const auto Real = Next<int (*)(int, const char*, int, ...)>("openat");
	va_list Arguments;
	va_start(Arguments, Flags);
	const mode_t Mode = ModeArgument(Flags, Arguments);
	va_end(Arguments);
	return OpenFaulted([](int D, const char* P, int F, mode_t M) { return Real(D, P, F, M); }, Directory, Path,
		Flags, Mode);
}

int creat(const char* Path, mode_t Mode)
{
	static const auto Real = Next<int (*)(const char*, mode_t)>("creat");
	return Faulted(EFileOperation::Create, FFaultPlan::Resolve(AT_FDCWD, Path), -1, [&] { return Real(Path, Mode); });
}

// The C library's fopen opens through its own open, past the ones above.
FILE* fopen(const char* Path, const char* Mode)
{
	static const auto Real = Next<FILE* (*)(const char*, const char*)>("fopen");
	if (!OpensForWriting(Mode))
	{
		return Real(Path, Mode);
	}
	return Faulted(EFileOperation::Create, FFaultPlan::Resolve(AT_FDCWD, Path), static_cast<FILE*>(nullptr),
		[&] { return Real(Path, Mode); });
}

int mkdir(const char* Path, mode_t Mode)
{
	static const auto Real = Next<int (*)(const char*, mode_t)>("mkdir");
	return Faulted(EFileOperation::Create, FFaultPlan::Resolve(AT_FDCWD, Path), -1, [&] { return Real(Path, Mode); });
}

int mkdirat(int Directory, const char* Path, mode_t Mode)
{
	static const auto Real = Next<int (*)(int, const char*, mode_t)>("mkdirat");
	return Faulted(EFileOperation::Create, FFaultPlan::Resolve(Directory, Path), -1,
		[&] { return Real(Directory, Path, Mode); });
}

int fsync(int Descriptor)
{
	static const auto Real = Next<int (*)(int)>("fsync");
	return Faulted(EFileOperation::Flush, FFaultPlan::PathOf(Descriptor), -1, [&] { return Real(Descriptor); });
}

int fdatasync(int Descriptor)
{
	static const auto Real = Next<int (*)(int)>("fdatasync");
	return Faulted(EFileOperation::Flush, FFaultPlan::PathOf(Descriptor), -1, [&] { return Real(Descriptor); });
}

int syncfs(int Descriptor)
{
	static const auto Real = Next<int (*)(int)>("syncfs");
	return Faulted(EFileOperation::Flush, FFaultPlan::PathOf(Descriptor), -1, [&] { return Real(Descriptor); });
}

// On this 64-bit platform the 64-bit forms are the same calls under other names.
int open64(const char* Path, int Flags, ...) __attribute__((alias("open")));
int openat64(int Directory, const char* Path, int Flags, ...) __attribute__((alias("openat")));
int creat64(const char* Path, mode_t Mode) __attribute__((alias("creat")));
FILE* fopen64(const char* Path, const char* Mode) __attribute__((alias("fopen")));
}
