#pragma once

#include "PathScript.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corv::tools
{

// One GET the server received, in arrival order.
struct RequestRecord
{
	std::string Path;    // bucket path as read, without the leading '/'
	int RemotePort = -1; // the client's port: equal ports mean one reused connection
	std::string Method;
	std::map<std::string, std::string> Headers; // names in lower case
};

// Serves a folder as an object-storage bucket on 127.0.0.1: GET /<path> answers with the file
// root/<path>, the path read as object stores read it ("%XX" as its byte, "+" as a space, a "%" without two
// hex digits answered 400; a query is no part of it). Runs on background threads so a test can serve and
// fetch in one process; paths can be scripted to fail in the ways a real bucket or network does.
class BucketServer
{
public:
	explicit BucketServer(std::filesystem::path Root);
	~BucketServer();

	BucketServer(const BucketServer&) = delete;
	BucketServer& operator=(const BucketServer&) = delete;

	// Binds 127.0.0.1:Port (0 picks a free port) and serves in the background. Returns false when the
	// port cannot be bound or the server already runs. Connections are accepted once this returns.
	bool Start(int Port = 0);
	// Closes the listening socket and every open connection, wakes delayed answers and joins.
	void Stop();

	int Port() const;
	// "http://127.0.0.1:<port>/" + Path.
	std::string Url(std::string_view Path) const;

	// Path is a bucket path; a leading '/' is ignored. Safe to call while serving.
	void Script(std::string_view Path, PathScript NewScript);
	void ClearScript(std::string_view Path);
	void ClearScripts();

	std::size_t RequestCount(std::string_view Path) const;
	std::vector<std::string> RequestedPaths() const;
	std::vector<RequestRecord> Requests() const;
	// The most requests that were being answered at the same moment, body transfer included.
	int MaxConcurrentRequests() const;
	void ClearRequests();

	// Holding lets a test act at a chosen instant of a client's run while the client waits for an answer.
	// Holds the request recorded at position Index of Requests() (counted since the last ClearRequests)
	// before it is answered; only the next such request is held.
	void HoldRequest(std::size_t Index);
	// True once an answer is being held (a held request, or a HeldBody script after its part), false when
	// none is by the end of Timeout.
	bool WaitForHolding(std::chrono::milliseconds Timeout) const;
	// Lets every held answer go on (a held request is then answered as usual, a HeldBody closes short) and
	// cancels a hold whose request has not come yet. Stop also ends every hold, answering nothing more.
	void ReleaseHeld();

private:
	class Impl;
	std::unique_ptr<Impl> State;
};

} // namespace corv::tools
