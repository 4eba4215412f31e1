// Companion process control: start the companion's launcher, find out whether the companion runs or shows
// a window, and end it. Each call looks at the system afresh and keeps nothing.
#include "corv_GameInstance.h"

#include "Containers/StringConv.h"
#include "HAL/PlatformProcess.h"
#include "Misc/Paths.h"
#include "WindowsCompat.h"
#include "corv_Layout.h"

namespace
{
// The image name's ending that the window search insists on.
const TCHAR* const ExecutableExtension = TEXT(".exe");

// A process snapshot, closed when the walk is done, however it ended.
class FProcessSnapshotHandle
{
public:
	FProcessSnapshotHandle() : Handle(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)) {}
	~FProcessSnapshotHandle()
	{
		if (IsValid())
		{
			CloseHandle(Handle);
		}
	}
	FProcessSnapshotHandle(const FProcessSnapshotHandle&) = delete;
	FProcessSnapshotHandle& operator=(const FProcessSnapshotHandle&) = delete;

	bool IsValid() const { return Handle != INVALID_HANDLE_VALUE; }
	HANDLE Get() const { return Handle; }

private:
	HANDLE Handle;
};

// An opened process, closed when it goes out of scope; null when the open was refused.
class FOpenedProcess
{
public:
	FOpenedProcess(DWORD DesiredAccess, DWORD ProcessId) : Handle(OpenProcess(DesiredAccess, FALSE, ProcessId)) {}
	~FOpenedProcess()
	{
		if (Handle)
		{
			CloseHandle(Handle);
		}
	}
	FOpenedProcess(const FOpenedProcess&) = delete;
	FOpenedProcess& operator=(const FOpenedProcess&) = delete;

	explicit operator bool() const { return Handle != nullptr; }
	HANDLE Get() const { return Handle; }

private:
	HANDLE Handle;
};

bool IsCompanionImage(const FString& FileName)
{
	return FileName == CorvLayout::CompanionImageName;
}

// Walks the processes up to the first one whose executable is the companion and hands it to OnMatch while
// the snapshot is still open. False when there is none or no snapshot could be taken.
template <typename FOnMatch>
bool FindFirstCompanionProcess(FOnMatch&& OnMatch)
{
	const FProcessSnapshotHandle Snapshot;
	if (!Snapshot.IsValid())
	{
		return false;
	}
	PROCESSENTRY32W Entry{};
	Entry.dwSize = sizeof(PROCESSENTRY32W);
	for (BOOL bRead = Process32FirstW(Snapshot.Get(), &Entry); bRead; bRead = Process32NextW(Snapshot.Get(), &Entry))
	{
		if (IsCompanionImage(FString(UTF16_TO_TCHAR(Entry.szExeFile))))
		{
			OnMatch(Entry);
			return true;
		}
	}
	return false;
}

// What the window walk looks for and what it found.
struct FCompanionWindowSearch
{
	FString TargetImageName;
	HWND FoundWindow = nullptr;
};

BOOL CALLBACK VisitTopLevelWindow(HWND Window, LPARAM Param)
{
	FCompanionWindowSearch& Search = *reinterpret_cast<FCompanionWindowSearch*>(Param);
	if (!IsWindowVisible(Window))
	{
		return TRUE;
	}
	// An owned pop-up is no main window.
	if (GetParent(Window))
	{
		return TRUE;
	}
	DWORD ProcessId = 0;
	GetWindowThreadProcessId(Window, &ProcessId);
	const FOpenedProcess Process(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, ProcessId);
	if (!Process)
	{
		return TRUE;
	}
	WCHAR ImagePath[MAX_PATH] = {};
	DWORD Size = MAX_PATH;
	if (!QueryFullProcessImageNameW(Process.Get(), 0, ImagePath, &Size))
	{
		return TRUE;
	}
	if (FPaths::GetCleanFilename(FString(UTF16_TO_TCHAR(ImagePath))) == Search.TargetImageName)
	{
		Search.FoundWindow = Window;
		return FALSE;
	}
	return TRUE;
}
}

bool Ucorv_GameInstance::G_program_Detection()
{
	return FindFirstCompanionProcess([](const PROCESSENTRY32W&) {});
}

void Ucorv_GameInstance::G_program_Stop()
{
	// Only the first companion is ended; its end is not awaited.
	FindFirstCompanionProcess(
		[](const PROCESSENTRY32W& Entry)
		{
			const FOpenedProcess Process(PROCESS_TERMINATE, Entry.th32ProcessID);
			if (Process)
			{
				TerminateProcess(Process.Get(), 0);
			}
		});
}

void Ucorv_GameInstance::G_program_Start()
{
	// Both paths stay relative; whether the launcher exists or started is for the caller to find out later.
	const FString Launcher = CorvLayout::InstallRootDir() + CorvLayout::CompanionLauncher;
	const FString WorkingFolder = CorvLayout::InstallRootDir() + CorvLayout::CompanionWorkingFolder;
	FPlatformProcess::CreateProc(*Launcher, TEXT(""), true, false, false, nullptr, 0, *WorkingFolder, nullptr);
}

bool Ucorv_GameInstance::G_program_Window_close()
{
	FCompanionWindowSearch Search;
	Search.TargetImageName = CorvLayout::CompanionImageName;
	if (!Search.TargetImageName.EndsWith(ExecutableExtension))
	{
		Search.TargetImageName += ExecutableExtension;
	}
	EnumWindows(&VisitTopLevelWindow, reinterpret_cast<LPARAM>(&Search));
	// The window may have gone between the walk and now.
	return Search.FoundWindow && IsWindow(Search.FoundWindow);
}
