#pragma once

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

// Runs the fake companion program for a test: copies it into a folder under the image name the test wants,
// starts it as a child (optionally under another user) and waits until it reports ready. The destructor
// kills and reaps it if it still runs.
class FFakeCompanionProcess
{
public:
	struct FOptions
	{
		std::string Folder;                                 // where the copy goes; created when missing
		std::string ImageName = "Brannoch-Win64-Shipping.exe";
		std::string Window = "none";                        // visible, iconic, invisible, transient or none
		std::optional<uid_t> RunAsUser;                     // that user's primary group too; needs root
	};

	// Null, with the reason in OutError, when the copy or start failed or it did not report ready.
	static std::unique_ptr<FFakeCompanionProcess> Start(const FOptions& Options, std::string& OutError);

	~FFakeCompanionProcess();
	FFakeCompanionProcess(const FFakeCompanionProcess&) = delete;
	FFakeCompanionProcess& operator=(const FFakeCompanionProcess&) = delete;

	pid_t GetPid() const { return Pid; }
	const std::string& GetImagePath() const { return ImagePath; }

	// Asks the program for an answer: true when it gave one, so it runs and no kill had been sent to it
	// before this call; false once it ends.
	bool IsAlive();
	// Waits (bounded, as a guard against a hanging test) for it to end; true when it ended by SIGKILL.
	bool WaitUntilKilled();

	// The built fake companion program.
	static const char* ProgramPath();

private:
	FFakeCompanionProcess(pid_t InPid, std::string InImagePath, int InChannel)
		: Pid(InPid), ImagePath(std::move(InImagePath)), Channel(InChannel)
	{
	}

	bool Reap(int Options);

	pid_t Pid;
	std::string ImagePath;
	int Channel; // our end of the socket that is the program's standard input and output
	std::optional<int> ExitStatus;
};
