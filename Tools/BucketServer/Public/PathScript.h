#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace corv::tools
{

// How the bucket server answers one path instead of serving the file behind it.
struct PathScript
{
	enum class Kind
	{
		ServeFile,      // the file under the root, as without a script (only the delay applies)
		Reply,          // Status with Body (an empty Body sends no bytes)
		DropConnection, // close the connection without sending anything
		TruncatedBody,  // Content-Length of the whole Body, only SentBytes of it, then close
		HeldBody,       // the file under the root with its whole Content-Length, only SentBytes of it, then
						// the answer holds (see BucketServer::ReleaseHeld) and closes short
	};

	Kind Action = Kind::ServeFile;
	int Status = 200;
	std::string Body;
	std::size_t SentBytes = 0;
	std::chrono::milliseconds Delay{0}; // waited before answering, whatever the action

	static PathScript Reply(int Status, std::string Body = {});
	static PathScript DropConnection();
	// Body must not be empty; SentBytes is kept below its size so the body is always short.
	static PathScript TruncatedBody(std::string Body, std::size_t SentBytes);
	static PathScript DelayedFile(std::chrono::milliseconds Delay);
	// A transfer caught in the middle. SentBytes is kept below the file's size when it is answered, so the
	// body always stops short; an empty file is served whole.
	static PathScript HeldBody(std::size_t SentBytes);

	PathScript WithDelay(std::chrono::milliseconds NewDelay) const;
};

} // namespace corv::tools
