/*
 * Sends URLs through the fixture and checks which are tried and which are turned down before any
 * transfer. A refusal and a failed transfer both end with a null response, so the log tells them
 * apart: a refusal warns in LogTemp, a transfer that was tried leaves "no response" in LogHttp.
 */
#include "HttpTestFixture.h"
#include "LogCapture.h"

#include <algorithm>

namespace
{
// All three conditions must hold on one and the same line; Fragment may stand anywhere in its
// message.
bool HasLine(const FLogCapture& Log, const std::string& Category, ELogVerbosity::Type Verbosity, const std::string& Fragment)
{
	const std::vector<FLogCapture::FLine> Lines = Log.Lines();
	return std::any_of(Lines.begin(), Lines.end(),
		[&](const FLogCapture::FLine& Line)
		{ return Line.Category == Category && Line.Verbosity == Verbosity && Line.Message.find(Fragment) != std::string::npos; });
}
}

TEST_F(FHttpTest, RefusedUrlsCompleteLaterWithoutAnyTransfer)
{
	const std::string Port = std::to_string(Server->Port());
	const std::string Refused[] = {
		"http://example.invalid/Program/list.json",
		"http://10.255.255.1:" + Port + "/Program/list.json",
		"http://127.0.0.1@example.invalid:" + Port + "/Program/list.json",
		"http://127.0.0.1.example.invalid/Program/list.json",
		"ftp://127.0.0.1:" + Port + "/Program/list.json",
		"file:///etc/hostname",
		"127.0.0.1:" + Port + "/Program/list.json",
		"not a url",
		"",
	};
	for (const std::string& URL : Refused)
	{
		FLogCapture Log;
		const FOutcome Outcome = Fetch(URL);
		EXPECT_FALSE(Outcome.Response) << URL;
		EXPECT_FALSE(Outcome.bConnectedSuccessfully) << URL;
		EXPECT_TRUE(HasLine(Log, "LogTemp", ELogVerbosity::Warning, "refused to send " + URL)) << URL;
		// A transfer that was tried and failed would have left its reason here.
		EXPECT_FALSE(HasLine(Log, "LogHttp", ELogVerbosity::Log, "no response")) << URL;
	}
	// The record is not cleared between the URLs, so one check covers the whole list.
	EXPECT_TRUE(Server->Requests().empty());
}

TEST_F(FHttpTest, LoopbackHostsAndHttpsAreSent)
{
	const std::string Port = std::to_string(Server->Port());
	struct FCase
	{
		std::string URL;
		bool bAnswered;  // the server on 127.0.0.1 answers; other addresses have no listener
	};
	const FCase Cases[] = {
		{"http://127.0.0.1:" + Port + "/Program/list.json", true},
		{"HTTP://LocalHost:" + Port + "/Program/list.json", true},
		{"http://127.1:" + Port + "/Program/list.json", true},
		{"http://127.0.0.2:" + Port + "/Program/list.json", false},
		{"http://[::1]:" + Port + "/Program/list.json", false},
		// TLS against a plain server fails the handshake: verification is never skipped.
		{"https://127.0.0.1:" + Port + "/Program/list.json", false},
	};
	for (const FCase& Case : Cases)
	{
		FLogCapture Log;
		const FOutcome Outcome = Fetch(Case.URL);
		EXPECT_EQ(static_cast<bool>(Outcome.Response), Case.bAnswered) << Case.URL;
		EXPECT_EQ(Outcome.bConnectedSuccessfully, Case.bAnswered) << Case.URL;
		EXPECT_FALSE(HasLine(Log, "LogTemp", ELogVerbosity::Warning, "refused")) << Case.URL;
		if (Case.bAnswered)
		{
			EXPECT_EQ(Outcome.Response->GetResponseCode(), 200) << Case.URL;
		}
	}
}
