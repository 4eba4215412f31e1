/*
 * Packs the four arguments into start options and reports a failed start as a non-fatal test
 * failure, so the caller still gets the null pointer and must check it.
 */
#include "StartCompanion.h"

#include <gtest/gtest.h>

std::unique_ptr<FFakeCompanionProcess> StartCompanion(const std::string& Folder, const std::string& Window,
	const std::string& ImageName, const std::optional<uid_t> RunAsUser)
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
