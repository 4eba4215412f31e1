#pragma once

#include "Async/GameThreadTaskQueue.h"
#include "BucketServer.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

// A bucket server on loopback with a few files, and a way to send a request and run the game-thread
// queue until its completion has been delivered.
class FHttpTest : public testing::Test
{
protected:
	struct FOutcome
	{
		int32 Calls = 0;
		FHttpResponsePtr Response;
		bool bConnectedSuccessfully = false;
	};

	void SetUp() override;
	void TearDown() override;

	static TSharedRef<IHttpRequest> MakeGet(const std::string& URL, float TimeoutSecs = 0.0f);
	// Binds Into as the completion of Request.
	static void CaptureInto(IHttpRequest& Request, std::shared_ptr<FOutcome> Into);
	// Sends a GET and waits for its completion, checking it was not delivered inside ProcessRequest.
	FOutcome Fetch(const std::string& URL, float TimeoutSecs = 0.0f);
	// Runs the game-thread queue until Done() holds or ten seconds have passed; false on time-out.
	template <typename PredicateType>
	static bool PumpUntil(PredicateType Done);

	static std::string BodyOf(const FOutcome& Outcome);

	std::filesystem::path Root;
	std::unique_ptr<corv::tools::BucketServer> Server;
	const std::string BigBody = MakeBigBody();

private:
	static std::string MakeBigBody();
};

template <typename PredicateType>
bool FHttpTest::PumpUntil(PredicateType Done)
{
	for (int32 Turn = 0; Turn < 1000 && !Done(); ++Turn)
	{
		FGameThreadTaskQueue::Get().WaitForWork(0.01);
		FGameThreadTaskQueue::Get().ProcessPending();
	}
	return Done();
}
