#pragma once

#include "CompatHandle.h"
#include "WindowsCompatTypes.h"

// An opened process: a process descriptor (pidfd) that stays with the process it was opened for, so that
// nothing done through the handle reaches another process that gets the same id later, and the rights that
// were granted when it was opened. Owns the descriptor.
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

private:
	const DWORD ProcessId;
	const int ProcessFd;
	const DWORD GrantedAccess;
};
