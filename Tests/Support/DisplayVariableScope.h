#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Points DISPLAY at another X server while it lives, and back at the one before (or none) afterwards.
class FDisplayVariableScope
{
public:
	explicit FDisplayVariableScope(const std::string& Display)
	{
		if (const char* Saved = std::getenv("DISPLAY"))
		{
			Previous = Saved;
		}
		::setenv("DISPLAY", Display.c_str(), 1);
	}
	~FDisplayVariableScope()
	{
		if (Previous)
		{
			::setenv("DISPLAY", Previous->c_str(), 1);
		}
		else
		{
			::unsetenv("DISPLAY");
		}
	}
	FDisplayVariableScope(const FDisplayVariableScope&) = delete;
	FDisplayVariableScope& operator=(const FDisplayVariableScope&) = delete;

private:
	std::optional<std::string> Previous;
};
