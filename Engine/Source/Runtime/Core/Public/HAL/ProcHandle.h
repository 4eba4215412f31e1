#pragma once

#include "CoreTypes.h"

// A started process, named by its process id; a default handle names none.
class FProcHandle
{
public:
	FProcHandle() = default;
	explicit FProcHandle(uint32 InProcessId) : ProcessId(InProcessId) {}

	bool IsValid() const { return ProcessId != 0; }

private:
	uint32 ProcessId = 0;
};
