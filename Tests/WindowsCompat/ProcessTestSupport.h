/*
 * Helpers that copy a process snapshot into a vector and find one entry in it by process id.
 */
#pragma once

#include "StartCompanion.h"
#include "WindowsCompat.h"

#include <gtest/gtest.h>

#include <vector>

// Every entry of a fresh process snapshot, or of the given one.
inline std::vector<PROCESSENTRY32W> ReadSnapshot(HANDLE Snapshot)
{
	std::vector<PROCESSENTRY32W> Entries;
	PROCESSENTRY32W Entry{};
	// Without the size set, the first read fails and the list comes back empty.
	Entry.dwSize = sizeof(Entry);
	for (BOOL bMore = Process32FirstW(Snapshot, &Entry); bMore; bMore = Process32NextW(Snapshot, &Entry))
	{
		Entries.push_back(Entry);
	}
	return Entries;
}

inline std::vector<PROCESSENTRY32W> ReadSnapshot()
{
	const HANDLE Snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
	std::vector<PROCESSENTRY32W> Entries = ReadSnapshot(Snapshot);
	CloseHandle(Snapshot);
	return Entries;
}

// The result points into Entries, so the vector must outlive it unchanged, which rules out passing
// a temporary; null means the id is not listed.
inline const PROCESSENTRY32W* FindEntry(const std::vector<PROCESSENTRY32W>& Entries, pid_t Pid)
{
	for (const PROCESSENTRY32W& Entry : Entries)
	{
		if (Entry.th32ProcessID == static_cast<DWORD>(Pid))
		{
			return &Entry;
		}
	}
	return nullptr;
}
