#pragma once

#include <functional>
#include <optional>
#include <sys/types.h>

// Looks from the user "nobody", one with fewer rights than the test: runs a check in a forked child that
// has stepped down to that user. Stepping down needs root.
class FNobodyObserver
{
public:
	// Sets OutNobody, or leaves it empty and skips the calling test when this process is not root or there
	// is no user "nobody".
	static void FindOrSkip(std::optional<FNobodyObserver>& OutNobody);

	uid_t GetUser() const { return User; }

	// Runs Check as "nobody" and gives what it returned (bits below 128) in OutSeen. Fails the calling test
	// fatally when the child cannot be started, does not exit normally or cannot step down; call it in
	// ASSERT_NO_FATAL_FAILURE.
	void Run(const std::function<int()>& Check, int& OutSeen) const;

private:
	FNobodyObserver(uid_t InUser, gid_t InGroup) : User(InUser), Group(InGroup) {}

	uid_t User;
	gid_t Group;
};
