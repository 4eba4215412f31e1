/*
 * Gives each HTTP test a freshly filled folder, a server for it, and the steps to send a request
 * and collect its result. Fetch chains them: it builds a GET, binds a callback that writes into a
 * shared outcome, starts the transfer and pumps until the callback has run.
 */
#include "HttpTestFixture.h"

#include "Async/GameThreadTaskQueue.h"

#include <unistd.h>

#include <fstream>

void FHttpTest::SetUp()
{
	// The process id and test name keep test processes running side by side out of each other's
	// folders.
	Root = std::filesystem::temp_directory_path() /
		("http-tests-" + std::to_string(getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
	std::filesystem::remove_all(Root);
	std::filesystem::create_directories(Root / "Program");
	// Each temporary stream closes at the end of its statement, so the files are complete before
	// the server starts.
	std::ofstream(Root / "Program" / "list.json", std::ios::binary) << R"({"version":"2"})";
	std::ofstream(Root / "empty.bin", std::ios::binary);
	std::ofstream(Root / "big.bin", std::ios::binary) << BigBody;
	Server = std::make_unique<corv::tools::BucketServer>(Root);
	ASSERT_TRUE(Server->Start());
}

void FHttpTest::TearDown()
{
	FGameThreadTaskQueue::Get().ProcessPending();
	Server.reset();
	std::filesystem::remove_all(Root);
}

TSharedRef<IHttpRequest> FHttpTest::MakeGet(const std::string& URL, float TimeoutSecs)
{
	TSharedRef<IHttpRequest> Request = FHttpModule::Get().CreateRequest();
	Request->SetURL(FString(URL));
	Request->SetVerb(TEXT("GET"));
	Request->SetHeader(TEXT("Content-Type"), TEXT("application/octet-stream"));
	Request->SetTimeout(TimeoutSecs);
	return Request;
}

void FHttpTest::CaptureInto(IHttpRequest& Request, std::shared_ptr<FOutcome> Into)
{
	Request.OnProcessRequestComplete().BindLambda(
		[Into](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnectedSuccessfully)
		{
			++Into->Calls;
			Into->Response = std::move(Response);
			Into->bConnectedSuccessfully = bConnectedSuccessfully;
		});
}

FHttpTest::FOutcome FHttpTest::Fetch(const std::string& URL, float TimeoutSecs)
{
	auto Outcome = std::make_shared<FOutcome>();
	TSharedRef<IHttpRequest> Request = MakeGet(URL, TimeoutSecs);
	CaptureInto(*Request, Outcome);
	Request->ProcessRequest();
	EXPECT_EQ(Outcome->Calls, 0) << "completion delivered inside ProcessRequest";
	EXPECT_TRUE(PumpUntil([&] { return Outcome->Calls > 0; })) << URL;
	// A second completion would be delivered here and fail the count below.
	FGameThreadTaskQueue::Get().ProcessPending();
	EXPECT_EQ(Outcome->Calls, 1) << URL;
	return *Outcome;
}

std::string FHttpTest::BodyOf(const FOutcome& Outcome)
{
	const TArray<uint8>& Content = Outcome.Response->GetContent();
	// The explicit length keeps NUL bytes, which the big body contains.
	return std::string(reinterpret_cast<const char*>(Content.GetData()), static_cast<size_t>(Content.Num()));
}

std::string FHttpTest::MakeBigBody()
{
	std::string Body(3 * 1024 * 1024 + 5, '\0');
	uint32 State = 12345;
	for (char& Byte : Body)
	{
		// Unsigned arithmetic wraps, and the seed is fixed, so each run yields the same 3145733
		// bytes. The top byte is used because the low bits of such a generator repeat after short
		// periods.
		State = State * 1103515245u + 12345u;
		Byte = static_cast<char>(State >> 24);
	}
	return Body;
}
