/*
 * Builds the values that describe how a path is answered: each factory starts from a default
 * PathScript and fills in the fields its action needs.
 */
#include "PathScript.h"

#include <algorithm>
#include <utility>

namespace corv::tools
{

PathScript PathScript::Reply(int Status, std::string Body)
{
	PathScript Script;
	Script.Action = Kind::Reply;
	Script.Status = Status;
	Script.Body = std::move(Body);
	return Script;
}

PathScript PathScript::DropConnection()
{
	PathScript Script;
	Script.Action = Kind::DropConnection;
	return Script;
}

PathScript PathScript::TruncatedBody(std::string Body, std::size_t SentBytes)
{
	// The size is unsigned, so an empty body would make the subtraction below wrap around to a
	// huge limit.
	if (Body.empty())
	{
		Body.push_back('x');
	}
	PathScript Script;
	Script.Action = Kind::TruncatedBody;
	// Must run before Body is moved from. A 10-byte body caps SentBytes at 9.
	Script.SentBytes = std::min(SentBytes, Body.size() - 1);
	Script.Body = std::move(Body);
	return Script;
}

PathScript PathScript::DelayedFile(std::chrono::milliseconds Delay)
{
	PathScript Script;
	Script.Delay = Delay;
	return Script;
}

PathScript PathScript::HeldBody(std::size_t SentBytes)
{
	PathScript Script;
	Script.Action = Kind::HeldBody;
	Script.SentBytes = SentBytes;
	return Script;
}

PathScript PathScript::WithDelay(std::chrono::milliseconds NewDelay) const
{
	PathScript Script = *this;
	Script.Delay = NewDelay;
	return Script;
}

} // namespace corv::tools
