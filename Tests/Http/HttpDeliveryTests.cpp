/*
 * Checks when, how often and to whom a finished transfer is reported, and what the HTTP module
 * keeps between requests. A transfer ends by queuing its completion, and the callback runs only
 * when the game thread queue is processed. Several tests therefore stop between those two steps to
 * look at the state or change it. Others read the server's request records to see what was sent
 * and over which connection.
 */
#include "HttpTestFixture.h"
#include "UObject/Registration.h"
#include "UObject/UObjectGlobals.h"

#include <chrono>
#include <set>
#include <thread>

using corv::tools::PathScript;
using namespace std::chrono_literals;

namespace
{
class UHttpReceiver : public UObject
{
	DECLARE_CLASS(UHttpReceiver, UObject)
public:
	// Static, so the counts can still be read after a receiver is deleted. A test must reset them
	// before it relies on them.
	static inline int32 Calls = 0;
	static inline int32 LastCode = 0;

	void OnRequestCompletes(FHttpRequestPtr, FHttpResponsePtr Response, bool bConnectedSuccessfully)
	{
		++Calls;
		// A missing response and a failed connection both give -1, which no HTTP status can equal.
		LastCode = Response && bConnectedSuccessfully ? Response->GetResponseCode() : -1;
	}
};

// Waits until something is queued but does not run it, so the caller can act before delivery. It
// gives up after 1000 waits of 0.01 each.
bool WaitForQueuedCompletion()
{
	for (int32 Turn = 0; Turn < 1000; ++Turn)
	{
		if (FGameThreadTaskQueue::Get().WaitForWork(0.01))
		{
			return true;
		}
	}
	return false;
}
}

IMPLEMENT_PACKAGE(HttpTests, "/Script/HttpTests")
IMPLEMENT_CLASS(UHttpReceiver, "/Script/HttpTests", "HttpReceiver")
void UHttpReceiver::StaticRegisterNatives(FClassBuilder&)
{
}

TEST_F(FHttpTest, CompletionWaitsForTheNextProcessPending)
{
	auto Outcome = std::make_shared<FOutcome>();
	TSharedRef<IHttpRequest> Request = MakeGet(Server->Url("Program/list.json"));
	CaptureInto(*Request, Outcome);
	EXPECT_TRUE(Request->ProcessRequest());
	// Nothing may be delivered from inside ProcessRequest, however fast the server answers.
	EXPECT_EQ(Outcome->Calls, 0);

	ASSERT_TRUE(WaitForQueuedCompletion());
	EXPECT_EQ(Outcome->Calls, 0) << "a finished transfer is only queued";
	FGameThreadTaskQueue::Get().ProcessPending();
	EXPECT_EQ(Outcome->Calls, 1);
	ASSERT_TRUE(Outcome->Response);
	EXPECT_EQ(Outcome->Response->GetResponseCode(), 200);
}

TEST_F(FHttpTest, ARequestInFlightIsNotSentTwice)
{
	// The delay keeps the first transfer in flight while the second ProcessRequest is tried.
	Server->Script("slow.json", PathScript::DelayedFile(100ms));
	auto Outcome = std::make_shared<FOutcome>();
	TSharedRef<IHttpRequest> Request = MakeGet(Server->Url("slow.json"));
	CaptureInto(*Request, Outcome);
	EXPECT_TRUE(Request->ProcessRequest());
	EXPECT_FALSE(Request->ProcessRequest());
	ASSERT_TRUE(PumpUntil([&] { return Outcome->Calls > 0; }));
	// One more drain gives a duplicate completion the chance to show before the count is checked.
	FGameThreadTaskQueue::Get().ProcessPending();
	EXPECT_EQ(Outcome->Calls, 1);
	EXPECT_EQ(Server->RequestCount("slow.json"), 1u);

	// Once completed, the same request may be sent again.
	EXPECT_TRUE(Request->ProcessRequest());
	ASSERT_TRUE(PumpUntil([&] { return Outcome->Calls > 1; }));
	EXPECT_EQ(Server->RequestCount("slow.json"), 2u);
}

TEST_F(FHttpTest, CompletionBoundToAnObjectReachesItOnlyWhileItLives)
{
	ProcessNewlyLoadedUObjects();
	UHttpReceiver::Calls = 0;

	UHttpReceiver* Live = NewObject<UHttpReceiver>();
	TSharedRef<IHttpRequest> First = MakeGet(Server->Url("Program/list.json"));
	First->OnProcessRequestComplete().BindUObject(Live, &UHttpReceiver::OnRequestCompletes);
	First->ProcessRequest();
	ASSERT_TRUE(PumpUntil([] { return UHttpReceiver::Calls > 0; }));
	EXPECT_EQ(UHttpReceiver::LastCode, 200);
	delete Live;

	UHttpReceiver* Doomed = NewObject<UHttpReceiver>();
	TSharedRef<IHttpRequest> Second = MakeGet(Server->Url("Program/list.json"));
	Second->OnProcessRequestComplete().BindUObject(Doomed, &UHttpReceiver::OnRequestCompletes);
	Second->ProcessRequest();
	// The completion is already queued when the receiver is marked as garbage, so whether it still
	// lives has to be decided at delivery, not when the transfer ends.
	ASSERT_TRUE(WaitForQueuedCompletion());
	Doomed->MarkAsGarbage();
	// Marking alone unbinds the delegate; the receiver's memory is freed only on the next line.
	EXPECT_FALSE(Second->OnProcessRequestComplete().IsBound());
	delete Doomed;
	FGameThreadTaskQueue::Get().ProcessPending();
	// The one call is the live receiver's; the doomed one added none.
	EXPECT_EQ(UHttpReceiver::Calls, 1);
}

TEST_F(FHttpTest, SequentialRequestsReuseOneConnection)
{
	// The paths mix a small, a large, a missing and an empty file, because each kind of answer has
	// to leave the connection usable. Fetch waits for each one to finish before the next starts.
	for (const char* Path : {"Program/list.json", "big.bin", "missing.bin", "empty.bin", "Program/list.json"})
	{
		ASSERT_TRUE(Fetch(Server->Url(Path)).Response) << Path;
	}
	std::set<int> Ports;
	for (const corv::tools::RequestRecord& Record : Server->Requests())
	{
		Ports.insert(Record.RemotePort);
	}
	EXPECT_EQ(Server->Requests().size(), 5u);
	// A second connection would show up as another client port, so five requests from one port
	// mean one connection.
	EXPECT_EQ(Ports.size(), 1u);
	EXPECT_EQ(Server->MaxConcurrentRequests(), 1);
}

TEST_F(FHttpTest, SentRequestsCarryTheirFieldsToHookAndServer)
{
	std::vector<std::string> Seen;
	FHttpModule::Get().SetRequestSentHook(
		[&](const IHttpRequest& Request)
		{
			// The header was set as "Content-Type" and is asked for in lower case, so the lookup
			// must ignore case.
			Seen.push_back(Request.GetVerb().ToStdString() + " " + Request.GetURL().ToStdString() + " " +
				Request.GetHeader(TEXT("content-type")).ToStdString() + " " + std::to_string(Request.GetTimeout()));
		});
	const std::string URL = Server->Url("Program/list.json");
	ASSERT_TRUE(Fetch(URL, 600.0f).Response);
	// The .invalid domain is reserved and never resolves. The hook still sees this request, while
	// the server records only the first.
	Fetch("http://example.invalid/x");
	// The hook holds a reference to Seen and the module outlives this test, so it must be cleared
	// before Seen goes away.
	FHttpModule::Get().SetRequestSentHook(nullptr);

	ASSERT_EQ(Seen.size(), 2u);
	EXPECT_EQ(Seen[0], "GET " + URL + " application/octet-stream " + std::to_string(600.0f));
	EXPECT_EQ(Seen[1].rfind("GET http://example.invalid/x ", 0), 0u);
	const std::vector<corv::tools::RequestRecord> Requests = Server->Requests();
	ASSERT_EQ(Requests.size(), 1u);
	EXPECT_EQ(Requests[0].Method, "GET");
	EXPECT_EQ(Requests[0].Headers.at("content-type"), "application/octet-stream");
}

TEST_F(FHttpTest, ShutdownDropsTransfersInFlightAndTheModuleStartsAgain)
{
	Server->Script("held.bin", PathScript::DelayedFile(60s));
	auto Dropped = std::make_shared<FOutcome>();
	TSharedRef<IHttpRequest> Held = MakeGet(Server->Url("held.bin"));
	CaptureInto(*Held, Dropped);
	Held->ProcessRequest();
	// The shutdown must meet a transfer that has reached the server, and this wait leaves the game
	// thread queue alone.
	while (Server->RequestCount("held.bin") == 0)
	{
		std::this_thread::sleep_for(1ms);
	}
	FHttpModule::Get().ShutdownModule();
	// If the shutdown had queued a completion, it would be delivered here and counted in Dropped.
	FGameThreadTaskQueue::Get().ProcessPending();
	EXPECT_EQ(Dropped->Calls, 0);

	// No explicit start is needed: the next request brings the module back into use.
	const FOutcome After = Fetch(Server->Url("Program/list.json"));
	ASSERT_TRUE(After.Response);
	EXPECT_EQ(After.Response->GetResponseCode(), 200);
}
