/*
 * Draws the line between an answer and no answer. A reply received whole gives a response whatever
 * its status, even 404 or 500, while a broken, refused or timed-out transfer gives none and
 * reports no connection. Both tests run a table of URLs through the fixture's Fetch, which also
 * checks that each completes exactly once.
 */
#include "HttpTestFixture.h"
#include "LoopbackPort.h"

#include <chrono>

using corv::tools::PathScript;
using namespace std::chrono_literals;

namespace
{
}

TEST_F(FHttpTest, EveryStatusReceivedWholeIsAResponse)
{
	Server->Script("created.bin", PathScript::Reply(201, "made"));
	Server->Script("nothing.bin", PathScript::Reply(204));
	Server->Script("part.bin", PathScript::Reply(206, "par"));
	Server->Script("broken.bin", PathScript::Reply(500, "oops"));
	struct FCase
	{
		const char* Path;
		int32 Code;
		std::string Body;
	};
	const FCase Cases[] = {
		{"Program/list.json", 200, R"({"version":"2"})"},
		{"big.bin", 200, BigBody},
		{"empty.bin", 200, ""},
		{"created.bin", 201, "made"},
		{"nothing.bin", 204, ""},
		{"part.bin", 206, "par"},
		{"missing.bin", 404, ""},
		{"broken.bin", 500, "oops"},
	};
	for (const FCase& Case : Cases)
	{
		const FOutcome Outcome = Fetch(Server->Url(Case.Path));
		ASSERT_TRUE(Outcome.Response) << Case.Path;
		EXPECT_TRUE(Outcome.bConnectedSuccessfully) << Case.Path;
		EXPECT_EQ(Outcome.Response->GetResponseCode(), Case.Code) << Case.Path;
		// No script sets the 404 reply, so its body is up to the server and is not compared.
		if (Case.Code != 404)
		{
			EXPECT_TRUE(BodyOf(Outcome) == Case.Body) << Case.Path << ": " << Outcome.Response->GetContent().Num() << " bytes";
		}
	}
}

TEST_F(FHttpTest, IncompleteOrMissingAnswersAreNoResponse)
{
	Server->Script("dropped.bin", PathScript::DropConnection());
	// The first reply stops after 400 of its 1000 bytes, the next after 0 of 10, so headers alone
	// do not make a response.
	Server->Script("short.bin", PathScript::TruncatedBody(std::string(1000, 'x'), 400));
	Server->Script("headers-only.bin", PathScript::TruncatedBody("0123456789", 0));
	Server->Script("slow.bin", PathScript::DelayedFile(5s));
	struct FCase
	{
		std::string URL;
		float TimeoutSecs;
	};
	// Only the last case sets a timeout: 0.5 seconds against a reply held back for 5. The fourth
	// aims at a port where nothing listens.
	const FCase Cases[] = {
		{Server->Url("dropped.bin"), 0.0f},
		{Server->Url("short.bin"), 0.0f},
		{Server->Url("headers-only.bin"), 0.0f},
		{"http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/big.bin", 0.0f},
		{Server->Url("slow.bin"), 0.5f},
	};
	for (const FCase& Case : Cases)
	{
		const FOutcome Outcome = Fetch(Case.URL, Case.TimeoutSecs);
		EXPECT_FALSE(Outcome.Response) << Case.URL;
		EXPECT_FALSE(Outcome.bConnectedSuccessfully) << Case.URL;
	}
}
