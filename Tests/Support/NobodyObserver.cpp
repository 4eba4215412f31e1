/*
 * Runs a check with another user's rights in a forked child and carries its result back in the
 * exit status. FindOrSkip supplies the ids; Run forks, steps down and reads the status.
 */
#include "NobodyObserver.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The child's exit status carries this bit once it is "nobody"; the check's bits lie below it.
constexpr int SteppedDown = 128;
}

void FNobodyObserver::FindOrSkip(std::optional<FNobodyObserver>& OutNobody)
{
	OutNobody.reset();
	if (::geteuid() != 0)
	{
		GTEST_SKIP() << "needs root to act as another user";
	}
	const passwd* Nobody = ::getpwnam("nobody");
	if (!Nobody)
	{
		GTEST_SKIP() << "there is no user 'nobody' to act as";
	}
	OutNobody = FNobodyObserver(Nobody->pw_uid, Nobody->pw_gid);
}

void FNobodyObserver::Run(const std::function<int()>& Check, int& OutSeen) const
{
	OutSeen = 0;
	const pid_t Observer = ::fork();
	ASSERT_GE(Observer, 0);
	if (Observer == 0)
	{
		// The user changes last: after setuid the child is no longer root and could not change its
		// groups.
		if (::setgroups(0, nullptr) != 0 || ::setgid(Group) != 0 || ::setuid(User) != 0)
		{
			::_exit(0);
		}
		::_exit(SteppedDown | (Check() & (SteppedDown - 1)));
	}
	int Status = 0;
	ASSERT_EQ(::waitpid(Observer, &Status, 0), Observer);
	ASSERT_TRUE(WIFEXITED(Status));
	// A status of 0 means stepping down failed, while 128 + 5 = 133 means the check ran and
	// returned 5.
	ASSERT_TRUE(WEXITSTATUS(Status) & SteppedDown) << "the observer could not become 'nobody'";
	OutSeen = WEXITSTATUS(Status) & (SteppedDown - 1);
}
