#pragma once

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

// The words of a process's command line; empty once it has ended.
std::vector<std::string> CommandLineOf(pid_t Pid);

// The open descriptors of a process with what each refers to (a path, "socket:[inode]", ...), by number.
std::map<int, std::string> DescriptorsOf(pid_t Pid);

// Kills a child or adopted orphan of this process and reaps it.
void EndAndReap(pid_t Pid);
