#pragma once

#include "Containers/Array.h"
#include "Logging/OutputDevice.h"

#include <string>
#include <vector>

// Collects the log lines written while it exists.
class FLogCapture final : public FOutputDevice
{
public:
	struct FLine
	{
		std::string Category;
		ELogVerbosity::Type Verbosity;
		std::string Message;
	};

	FLogCapture();
	~FLogCapture() override;

	void Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FString& Category) override;

	std::vector<FLine> Lines() const { return Captured; }
	std::vector<std::string> Messages() const;
	// Messages that contain Fragment, in order.
	std::vector<std::string> MessagesContaining(const std::string& Fragment) const;
	void Clear() { Captured.clear(); }

private:
	std::vector<FLine> Captured;
};
