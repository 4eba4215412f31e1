#pragma once

typedef struct _XDisplay Display;

// Windows of another application than the companion, for the window search to go through: mapped
// top-level windows of this process on the display DISPLAY names, there as long as the object lives.
class FOtherProgramWindows
{
public:
	explicit FOtherProgramWindows(int Count);
	~FOtherProgramWindows();
	FOtherProgramWindows(const FOtherProgramWindows&) = delete;
	FOtherProgramWindows& operator=(const FOtherProgramWindows&) = delete;

	bool IsOpen() const { return Connection != nullptr; }

	// Waits (bounded) until the window manager lists exactly Count managed windows.
	static bool WaitUntilManaged(int Count);

private:
	Display* Connection;
};
