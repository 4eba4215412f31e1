#pragma once

#include "BucketServer.h"
#include "LauncherProcess.h"
#include "TestProject.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// The staged launcher run as a separate process against a loopback bucket server. Each test gets its own
// copy of the staged tree (executable and Config/) in a temporary folder, so runs of parallel tests never
// share a Saved/ folder, and its own copy of the sample bucket, with the fake companion program standing in
// for the companion's executable.
class FStagedLauncherTest : public ::testing::Test
{
protected:
	void SetUp() override;
	void TearDown() override;

	// Runs the staged copy with the bucket endpoint pointed at Port (the test's server by default) and the
	// given options.
	FLauncherRun Run(const std::vector<std::string>& Options = {}) const { return Run(Options, Server.Port()); }
	FLauncherRun Run(const std::vector<std::string>& Options, int Port) const;
	FLauncherRun RunOnTerminal(const std::vector<std::string>& Options = {}) const;
	static std::string EndpointOption(int Port);

	// Absolute path of a path below the staged project folder (e.g. "Saved/Logs/corvessa.log").
	std::string ProjectFile(const std::string& RelativeToProject) const { return Project.Path(RelativeToProject); }
	std::string LogText() const { return FTestProject::ReadFile(ProjectFile("Saved/Logs/corvessa.log")); }

	// Every file the sample bucket's lists name, by the path of its local copy below the project folder,
	// with the bucket path it comes from.
	std::map<std::string, std::string> ExpectedInstall() const;
	// The bucket path of a path below the base URL's folder ("json/...", "asset/...").
	static std::string BucketPath(const std::string& BelowBase) { return "Wexmoor/Windows/" + BelowBase; }
	std::string BucketFile(const std::string& BucketRelative) const { return BucketDir() + BucketRelative; }
	// A port on which nothing listens.
	static int ClosedPort();

	FTestProject Project;
	corv::tools::BucketServer Server{BucketDir()};

	// The staged copy's executable.
	std::string Executable() const { return Project.BaseDir() + "corvessa"; }

private:
	std::string BucketDir() const { return Project.Root() + "bucket/"; }
};
