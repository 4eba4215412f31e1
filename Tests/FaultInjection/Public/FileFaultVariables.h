#pragma once

// The environment variables that steer the file-fault library, and the words they take. The library reads
// them once, when it is loaded, and removes them (and LD_PRELOAD) from the process's environment, so the
// process's children run without it.
//
// Counted are the renames (rename, renameat, renameat2; by the new path), deletions (unlink, unlinkat,
// rmdir, remove), creations (open, openat, creat and their 64-bit forms with O_CREAT or O_TMPFILE, fopen
// for writing or appending, mkdir, mkdirat) and flushes (fsync, fdatasync, syncfs; by the descriptor's
// path) whose full path lies below the watched folder. Paths relative to a directory descriptor are
// resolved against it; each is normalised lexically. An operation is named by its kind, its path and its
// occurrence: the how-manieth operation of that kind on that path it is in this run, from 1, so that the
// interleaving of threads does not move it.
namespace FileFaultVariables
{
// The folder whose operations count (an absolute path).
inline constexpr const char* Below = "CORV_FAULTS_BELOW";
// A file to which each counted operation is appended as it comes, before it is performed: one line of kind,
// path and occurrence separated by tabs.
inline constexpr const char* Record = "CORV_FAULTS_RECORD";
// The operation to fault: its kind, path and occurrence, and what happens to it.
inline constexpr const char* Kind = "CORV_FAULTS_KIND";
inline constexpr const char* Path = "CORV_FAULTS_PATH";
inline constexpr const char* Occurrence = "CORV_FAULTS_OCCURRENCE";
inline constexpr const char* Action = "CORV_FAULTS_ACTION";

// Kinds.
inline constexpr const char* Rename = "rename";
inline constexpr const char* Delete = "delete";
inline constexpr const char* Create = "create";
inline constexpr const char* Flush = "flush";

// Actions: the operation fails with that errno and is not performed, or the process is killed with SIGKILL
// just before or just after it is performed.
inline constexpr const char* FailWithIoError = "eio";
inline constexpr const char* FailWithNoSpace = "enospc";
inline constexpr const char* KillBefore = "kill-before";
inline constexpr const char* KillAfter = "kill-after";
}
