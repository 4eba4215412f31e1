#pragma once

#include "CompatHandle.h"
#include "WindowsCompatProcess.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

// The process list as it was when the snapshot was taken, with a read position. Each entry also keeps when
// its process started, so that a process opened by an id the snapshot listed can be told to be the one it
// saw and not a later one that got the id.
class FProcessSnapshot final : public FCompatHandle
{
public:
	static constexpr ECompatHandleKind StaticKind = ECompatHandleKind::ProcessSnapshot;

	FProcessSnapshot();
	~FProcessSnapshot() override;

	// The start time of the process under that id in the newest open snapshot that lists the id; none when
	// no open snapshot lists it.
	static std::optional<std::uint64_t> StartTimeSeen(DWORD ProcessId);

	// Copies the entry at the read position to Entry (keeping its dwSize) and moves on; false at the end.
	bool ReadFirst(PROCESSENTRY32W& Entry);
	bool ReadNext(PROCESSENTRY32W& Entry);

private:
	std::vector<PROCESSENTRY32W> Entries;
	std::unordered_map<DWORD, std::uint64_t> StartTimes;
	std::size_t NextIndex = 0;
};
