#pragma once

#include "CompatHandle.h"
#include "WindowsCompatTypes.h"

// An opened process: its id and the rights that were granted when it was opened.
class FProcessAccess final : public FCompatHandle
{
public:
	static constexpr ECompatHandleKind StaticKind = ECompatHandleKind::Process;

	FProcessAccess(DWORD InProcessId, DWORD InGrantedAccess)
		: FCompatHandle(StaticKind), ProcessId(InProcessId), GrantedAccess(InGrantedAccess)
	{
	}

	DWORD GetProcessId() const { return ProcessId; }
	bool HasAccess(DWORD Access) const { return (GrantedAccess & Access) == Access; }

private:
	const DWORD ProcessId;
	const DWORD GrantedAccess;
};
