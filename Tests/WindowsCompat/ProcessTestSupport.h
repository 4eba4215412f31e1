#pragma once

#include "FakeCompanionProcess.h"
#include "WindowsCompat.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Every entry of a fresh process snapshot, or of the given one.
inline std::vector<PROCESSENTRY32W> ReadSnapshot(HANDLE Snapshot)
{
	std::vector<PROCESSENTRY32W> Entries;
	PROCESSENTRY32W Entry{};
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

// Starts the fake companion, failing the calling test when it does not come up.
inline std::unique_ptr<FFakeCompanionProcess> StartCompanion(const std::string& Folder,
	const std::string& Window = "none", const std::string& ImageName = "Brannoch-Win64-Shipping.exe",
	std::optional<uid_t> RunAsUser = std::nullopt)
{
	FFakeCompanionProcess::FOptions Options;
	Options.Folder = Folder;
	Options.Window = Window;
	Options.ImageName = ImageName;
	Options.RunAsUser = RunAsUser;
	std::string Error;
	std::unique_ptr<FFakeCompanionProcess> Process = FFakeCompanionProcess::Start(Options, Error);
	EXPECT_TRUE(Process) << Error;
	return Process;
}
