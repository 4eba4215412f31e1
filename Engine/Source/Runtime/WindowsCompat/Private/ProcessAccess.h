#pragma once

#include "CompatHandle.h"
#include "WindowsCompatTypes.h"

#include <string>
#include <utility>

// An opened process: a process descriptor (pidfd) that stays with the process it was opened for, so that
// nothing done through the handle reaches another process that gets the same id later, the rights that
// were granted when it was opened and, where querying was granted, the path of the executable it was found
// running then. Owns the descriptor.
class FProcessAccess final : public FCompatHandle
{
public:
	static constexpr ECompatHandleKind StaticKind = ECompatHandleKind::Process;

	FProcessAccess(DWORD InProcessId, int InProcessFd, DWORD InGrantedAccess)
		: FCompatHandle(StaticKind), ProcessId(InProcessId), ProcessFd(InProcessFd), GrantedAccess(InGrantedAccess)
	{
	}
	~FProcessAccess() override;

	DWORD GetProcessId() const { return ProcessId; }
	bool HasAccess(DWORD Access) const { return (GrantedAccess & Access) == Access; }
	// Sends the signal to the opened process; false once it has ended or when it may not be signalled.
	bool Signal(int Signal) const;
	// True while the opened process has not ended.
	bool IsRunning() const;
	// The executable's path read when the process was opened; empty where querying was not asked for.
	const std::string& GetImagePath() const { return ImagePath; }
	void SetImagePath(std::string Path) { ImagePath = std::move(Path); }

private:
	const DWORD ProcessId;
	const int ProcessFd;
	const DWORD GrantedAccess;
	std::string ImagePath;
};
