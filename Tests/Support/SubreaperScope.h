#pragma once

#include <sys/prctl.h>

// Makes this test process the reaper of orphans below it while it exists: a detached launch hands the
// program to whoever adopts orphans, and the test must reap what it ends.
class FSubreaperScope
{
public:
	FSubreaperScope() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
	~FSubreaperScope() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
	FSubreaperScope(const FSubreaperScope&) = delete;
	FSubreaperScope& operator=(const FSubreaperScope&) = delete;
};
