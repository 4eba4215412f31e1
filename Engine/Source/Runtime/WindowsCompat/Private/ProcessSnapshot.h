#pragma once

#include "CompatHandle.h"
#include "WindowsCompatProcess.h"

#include <vector>

// The process list as it was when the snapshot was taken, with a read position.
class FProcessSnapshot final : public FCompatHandle
{
public:
	static constexpr ECompatHandleKind StaticKind = ECompatHandleKind::ProcessSnapshot;

	FProcessSnapshot();

	// Copies the entry at the read position to Entry (keeping its dwSize) and moves on; false at the end.
	bool ReadFirst(PROCESSENTRY32W& Entry);
	bool ReadNext(PROCESSENTRY32W& Entry);

private:
	std::vector<PROCESSENTRY32W> Entries;
	std::size_t NextIndex = 0;
};
