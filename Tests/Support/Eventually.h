#pragma once

#include <chrono>
#include <functional>
#include <thread>

// A bounded wait for something that follows a call a moment later (a process seen, a window dropped by the
// X server); the bound only guards against a hang. True once Condition holds, false if it never did.
inline bool Eventually(const std::function<bool()>& Condition)
{
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (!Condition())
	{
		if (std::chrono::steady_clock::now() > Deadline)
		{
			return false;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	return true;
}
