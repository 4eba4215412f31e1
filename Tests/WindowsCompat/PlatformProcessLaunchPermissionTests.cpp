/*
 * Launches a copied binary and a shell script whose execute bits were taken away, and checks both
 * that they start and which execute bits the launch adds. Each case sets the mode, starts the file
 * through CreateProc, reads the mode left on disk and then ends the child.
 */
#include "FakeCompanionProcess.h"
#include "HAL/PlatformProcess.h"
#include "TestProcesses.h"
#include "TestProject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

// A program saved without permission to execute (as every downloaded file is) starts all the same, as on
// Windows, and is left executable.
TEST(PlatformProcessLaunchPermission, ProgramSavedWithoutExecutePermissionStarts)
{
	FTestProject Project;
	fs::create_directories(Project.Path("tools"));
	fs::copy_file(FFakeCompanionProcess::ProgramPath(), Project.Path("tools/Image"));
	// The kernel honours the #! line only if the script itself may be executed. The exec keeps the
	// process id, so Pid is then the companion's own.
	FTestProject::WriteFile(Project.Path("tools/Script"),
		std::string("#!/bin/sh\nexec '") + FFakeCompanionProcess::ProgramPath() + "' --window none\n");
	const struct
	{
		const char* Url;
		const char* File;
	} Cases[] = {
		{"../../../corvessa/tools/Image", "tools/Image"},
		{"../../../corvessa/tools/Script", "tools/Script"},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.File);
		// This is mode 0640; adding execute for those who can read gives 0750.
		fs::permissions(Project.Path(Case.File), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
		uint32 Pid = 0;
		const FProcHandle Handle =
			FPlatformProcess::CreateProc(Case.Url, TEXT("--window none"), false, false, false, &Pid, 0, nullptr, nullptr);
		ASSERT_TRUE(Handle.IsValid());
		const fs::perms Now = fs::status(Project.Path(Case.File)).permissions();
		EXPECT_NE(Now & fs::perms::owner_exec, fs::perms::none);
		EXPECT_NE(Now & fs::perms::group_exec, fs::perms::none) << "whoever may read it may run it";
		EXPECT_EQ(Now & fs::perms::others_exec, fs::perms::none) << "nobody else gains anything";
		EndAndReap(static_cast<pid_t>(Pid));
	}
}
