/*
 * Tests a small file server over real loopback HTTP, both as a plain file store and as a scripted
 * source of delays and faults. Each test gets a fresh folder and a started server, fetches through
 * curl clients and checks what arrived, in some tests also what the server recorded. A fetch that
 * the server holds runs on a second thread, because it returns only after a release or a stop; the
 * test has to do one of these before it takes the result.
 */
#include "BucketServer.h"
#include "CurlClient.h"
#include "LoopbackPort.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <set>
#include <string>
#include <vector>

using corv::tools::BucketServer;
using corv::tools::PathScript;
using namespace std::chrono_literals;

namespace
{

// The fixed seed gives the same bytes on each run, so a failure can be repeated. Bytes without a
// short pattern make a lost, repeated or swapped piece show up in a comparison.
std::string PatternBytes(std::size_t Size)
{
	std::string Bytes(Size, '\0');
	std::mt19937 Generator(7);
	for (char& Byte : Bytes)
	{
		Byte = static_cast<char>(Generator());
	}
	return Bytes;
}

class BucketServerTest : public testing::Test
{
protected:
	void SetUp() override
	{
		const std::string TestName = testing::UnitTest::GetInstance()->current_test_info()->name();
		// The process id and the test name keep tests that run side by side out of each other's
		// folders.
		Base = std::filesystem::temp_directory_path() / ("bucket-server-" + std::to_string(getpid()) + "-" + TestName);
		std::filesystem::remove_all(Base);
		Root = Base / "bucket";
		std::filesystem::create_directories(Root / "dir");
		WriteFile(Root / "a.txt", "alpha");
		WriteFile(Root / "empty.txt", "");
		WriteFile(Root / "dir" / "big.bin", BigBody);
		// Lies beside the root, not in it: this is what the escaping paths try to reach.
		WriteFile(Base / "secret.txt", "SECRET");
		Server = std::make_unique<BucketServer>(Root);
		ASSERT_TRUE(Server->Start());
	}

	void TearDown() override
	{
		// The server goes first, so that its files are not removed while it may still be reading
		// them.
		Server.reset();
		std::filesystem::remove_all(Base);
	}

	// The folder has to exist already: the stream creates none, and a failed write goes
	// unreported.
	static void WriteFile(const std::filesystem::path& Path, const std::string& Content)
	{
		std::ofstream(Path, std::ios::binary) << Content;
	}

	// Takes the target as it stands, leading slash included, so that a test chooses each escape
	// and dot segment itself.
	std::string RawUrl(const std::string& Target) const
	{
		return "http://127.0.0.1:" + std::to_string(Server->Port()) + Target;
	}

	// Larger than one read chunk of the server, so streaming in pieces is exercised.
	const std::string BigBody = PatternBytes(3 * 1024 * 1024 + 17);
	std::filesystem::path Base;
	std::filesystem::path Root;
	std::unique_ptr<BucketServer> Server;
};

TEST_F(BucketServerTest, ServesFilesWithTheirExactBytesAndLength)
{
	// The empty file has to announce a length of 0, which is not the same as announcing none.
	const std::vector<std::pair<std::string, std::string>> Cases = {
		{"a.txt", "alpha"}, {"empty.txt", ""}, {"dir/big.bin", BigBody}};
	CurlClient Client;
	for (const auto& [Path, Expected] : Cases)
	{
		const FetchResult Result = Client.Get(Server->Url(Path));
		EXPECT_EQ(Result.Code, CURLE_OK) << Path;
		EXPECT_EQ(Result.Status, 200) << Path;
		EXPECT_EQ(Result.DeclaredLength, static_cast<curl_off_t>(Expected.size())) << Path;
		// Compared as a condition so that a failure prints the size instead of three megabytes of
		// bytes.
		EXPECT_TRUE(Result.Body == Expected) << Path << ": " << Result.Body.size() << " bytes";
	}
}

TEST_F(BucketServerTest, MissingFilesAndFoldersAreNotFound)
{
	CurlClient Client;
	// A folder counts as missing with or without the closing slash; it gives neither a listing nor
	// a redirect.
	for (const char* Path : {"missing.txt", "dir", "dir/", "dir/missing/deeper.bin"})
	{
		const FetchResult Result = Client.Get(Server->Url(Path));
		EXPECT_EQ(Result.Code, CURLE_OK) << Path;
		EXPECT_EQ(Result.Status, 404) << Path;
	}
}

TEST_F(BucketServerTest, NeverServesAnythingOutsideTheRoot)
{
	const std::string SecretPath = (Base / "secret.txt").string();
	// Covers plain and escaped dot segments, escaped slashes and backslashes, a NUL in the name
	// and absolute paths. In the last target "%2F" stands for the slash that substr(1) removes.
	const std::vector<std::string> Targets = {"/../secret.txt", "/dir/../../secret.txt", "/%2e%2e/secret.txt",
		"/dir/%2E%2E/%2e%2e/secret.txt", "/..%2fsecret.txt", "/dir%5c..%5c..%5csecret.txt", "/a.txt%00.png",
		"/" + SecretPath, "/%2F" + SecretPath.substr(1)};
	CurlClient Client;
	for (const std::string& Target : Targets)
	{
		const FetchResult Result = Client.Get(RawUrl(Target));
		EXPECT_EQ(Result.Code, CURLE_OK) << Target;
		EXPECT_TRUE(Result.Status == 400 || Result.Status == 404) << Target << " -> " << Result.Status;
		EXPECT_EQ(Result.Body.find("SECRET"), std::string::npos) << Target;
		// Cutting "/a.txt%00.png" at the NUL would serve a.txt, so its content must not appear
		// either.
		EXPECT_NE(Result.Body, "alpha") << Target;
	}
}

// Keys are read as object stores read them: "%XX" is the byte it stands for, "+" is a space, and a query is
// no part of the key.
TEST_F(BucketServerTest, PathsAreDecodedAsObjectStoresDecodeThem)
{
	// Escapes are decoded once: "/%2541.txt" names "%41.txt", while "/%41.txt" names "A.txt". The
	// last key's literal is split after \x9c because the b and e that follow are hex digits and
	// would join the escape.
	const struct
	{
		std::string Target;
		std::string Key;
	} Cases[] = {
		{"/a+b.txt", "a b.txt"},
		{"/a%2Bb.txt", "a+b.txt"},
		{"/100%25%20done.txt", "100% done.txt"},
		{"/%2541.txt", "%41.txt"},
		{"/%41.txt", "A.txt"},
		{"/q%3Fx.dat?x-id=GetObject", "q?x.dat"},
		{"/h%231.dat", "h#1.dat"},
		{"/k%26v%3D1.dat", "k&v=1.dat"},
		{"/dir/%C3%9Cber%c3%9f.txt", "dir/\xc3\x9c" "ber\xc3\x9f.txt"},
	};
	// All objects exist before the first request, so a key decoded wrongly can hit another case's
	// object, and the body then tells them apart.
	for (const auto& Case : Cases)
	{
		WriteFile(Root / Case.Key, "object " + Case.Key);
	}
	CurlClient Client;
	std::vector<std::string> Keys;
	for (const auto& Case : Cases)
	{
		const FetchResult Result = Client.Get(RawUrl(Case.Target));
		EXPECT_EQ(Result.Status, 200) << Case.Target;
		EXPECT_EQ(Result.Body, "object " + Case.Key) << Case.Target;
		Keys.push_back(Case.Key);
	}
	// The record holds decoded keys too, with the query cut off.
	EXPECT_EQ(Server->RequestedPaths(), Keys);

	Server->Script("a b.txt", PathScript::Reply(503));
	EXPECT_EQ(Client.Get(RawUrl("/a+b.txt")).Status, 503) << "a script is keyed by the decoded key";
}

TEST_F(BucketServerTest, MalformedPercentIsABadRequest)
{
	// These files bear the undecoded names, so letting a broken escape through as plain text would
	// find them and give 200.
	WriteFile(Root / "100%", "not this");
	WriteFile(Root / "a%g1.txt", "not this");
	CurlClient Client;
	// The escapes fail in different ways: no digits, one digit, a digit that is not hex, and a
	// second percent sign where a digit belongs.
	for (const std::string Target : {"/100%", "/a%g1.txt", "/%4", "/dir/%zz/big.bin", "/%%41"})
	{
		const FetchResult Result = Client.Get(RawUrl(Target));
		EXPECT_EQ(Result.Code, CURLE_OK) << Target;
		EXPECT_EQ(Result.Status, 400) << Target;
		EXPECT_EQ(Result.Body, "") << Target;
	}
	EXPECT_EQ(Client.Get(Server->Url("a.txt")).Body, "alpha") << "the server goes on";
}

TEST_F(BucketServerTest, ScriptedRepliesReplaceTheFileUntilCleared)
{
	struct Case
	{
		int Status;
		std::string Body;
	};
	const std::vector<Case> Cases = {{404, "no such key"}, {200, ""}, {204, ""}, {206, "part"}, {500, "boom"}};
	CurlClient Client;
	for (const Case& Each : Cases)
	{
		// A new script replaces the one before it for the same key. The leading slash makes no
		// difference: ClearScript below removes this script without it.
		Server->Script("/a.txt", PathScript::Reply(Each.Status, Each.Body));
		const FetchResult Result = Client.Get(Server->Url("a.txt"));
		EXPECT_EQ(Result.Code, CURLE_OK) << Each.Status;
		EXPECT_EQ(Result.Status, Each.Status);
		EXPECT_EQ(Result.Body, Each.Body) << Each.Status;
	}
	// A script needs no file behind it; once it is cleared, the same key is a 404.
	Server->Script("not-in-bucket.json", PathScript::Reply(200, "{}"));
	EXPECT_EQ(Client.Get(Server->Url("not-in-bucket.json")).Body, "{}");

	Server->ClearScript("a.txt");
	EXPECT_EQ(Client.Get(Server->Url("a.txt")).Body, "alpha");
	Server->ClearScripts();
	EXPECT_EQ(Client.Get(Server->Url("not-in-bucket.json")).Status, 404);
}

TEST_F(BucketServerTest, DroppedConnectionSendsNothingAndTheServerGoesOn)
{
	Server->Script("a.txt", PathScript::DropConnection());
	CurlClient Client;
	const FetchResult Dropped = Client.Get(Server->Url("a.txt"));
	// curl gives this code when the connection closes before a single byte of the reply, so there
	// is no status either.
	EXPECT_EQ(Dropped.Code, CURLE_GOT_NOTHING);
	EXPECT_EQ(Dropped.Status, 0);

	const FetchResult Next = Client.Get(Server->Url("empty.txt"));
	EXPECT_EQ(Next.Code, CURLE_OK);
	EXPECT_EQ(Next.Status, 200);
}

TEST_F(BucketServerTest, TruncatedBodyAnnouncesMoreThanItSends)
{
	// Both rounds announce ten bytes and send 0 or 4. Even with 0 the status and length arrive,
	// which sets a truncated body apart from a dropped connection.
	for (const std::size_t Sent : {std::size_t{0}, std::size_t{4}})
	{
		Server->Script("dir/big.bin", PathScript::TruncatedBody("0123456789", Sent));
		CurlClient Client;
		const FetchResult Result = Client.Get(Server->Url("dir/big.bin"));
		EXPECT_EQ(Result.Code, CURLE_PARTIAL_FILE) << Sent;
		EXPECT_EQ(Result.Status, 200);
		EXPECT_EQ(Result.DeclaredLength, 10);
		EXPECT_EQ(Result.Body, std::string("0123456789").substr(0, Sent));
	}
}

TEST_F(BucketServerTest, DelayedAnswerStillArrivesWhole)
{
	// The delay is tried before a file from the bucket and before a scripted reply.
	Server->Script("a.txt", PathScript::DelayedFile(50ms));
	Server->Script("empty.txt", PathScript::Reply(404, "late").WithDelay(50ms));
	CurlClient Client;
	EXPECT_EQ(Client.Get(Server->Url("a.txt")).Body, "alpha");
	const FetchResult Late = Client.Get(Server->Url("empty.txt"));
	EXPECT_EQ(Late.Status, 404);
	EXPECT_EQ(Late.Body, "late");
}

TEST_F(BucketServerTest, ClientTimesOutOnALongDelayAndStopDoesNotWaitForIt)
{
	Server->Script("a.txt", PathScript::DelayedFile(60s));
	CurlClient Client;
	EXPECT_EQ(Client.Get(Server->Url("a.txt"), 100ms).Code, CURLE_OPERATION_TIMEDOUT);

	// A second request is still held in its delay, and an idle kept-alive connection is open.
	CurlClient Idle;
	ASSERT_EQ(Idle.Get(Server->Url("empty.txt")).Code, CURLE_OK);
	auto Pending = std::async(std::launch::async, [this] {
		CurlClient Waiting;
		return Waiting.Get(Server->Url("a.txt"));
	});
	// The request that timed out was the first, so a count of two shows that the pending one has
	// arrived. Stopping earlier could miss it.
	while (Server->RequestCount("a.txt") < 2)
	{
		std::this_thread::yield();
	}
	Server->Stop();
	// The fetch may be cut off in more than one way, so only success is ruled out.
	EXPECT_NE(Pending.get().Status, 200);
}

TEST_F(BucketServerTest, HangingUpMidBodyLeavesTheServerRunning)
{
	// Far more than socket buffers usually hold, so the server is still sending when the client
	// hangs up after 64 KiB.
	const std::string Huge = PatternBytes(32 * 1024 * 1024);
	WriteFile(Root / "huge.bin", Huge);
	CurlClient Client;
	// A write error is what curl reports when the receiving side takes fewer bytes than it was
	// given.
	EXPECT_EQ(Client.Get(Server->Url("huge.bin"), {}, 64 * 1024).Code, CURLE_WRITE_ERROR);
	EXPECT_EQ(Client.Get(Server->Url("a.txt")).Body, "alpha");
}

TEST_F(BucketServerTest, RecordsEveryRequestInOrder)
{
	CurlClient Client;
	for (const char* Path : {"a.txt", "dir/big.bin", "a.txt", "missing.txt", "../secret.txt"})
	{
		Client.Get(RawUrl(std::string("/") + Path));
	}
	// Missing and refused requests are recorded as well. curl normally removes dot segments before
	// sending, so the last entry also shows that this client leaves them in.
	EXPECT_EQ(Server->RequestedPaths(),
		(std::vector<std::string>{"a.txt", "dir/big.bin", "a.txt", "missing.txt", "../secret.txt"}));
	EXPECT_EQ(Server->RequestCount("a.txt"), 2u);
	EXPECT_EQ(Server->RequestCount("/dir/big.bin"), 1u);
	EXPECT_EQ(Server->RequestCount("never.txt"), 0u);
	const corv::tools::RequestRecord First = Server->Requests().front();
	EXPECT_EQ(First.Method, "GET");
	// curl sends this header as "Host"; the record has to find it under the lower-case name.
	EXPECT_EQ(First.Headers.at("host"), "127.0.0.1:" + std::to_string(Server->Port()));

	Server->ClearRequests();
	EXPECT_TRUE(Server->RequestedPaths().empty());
	EXPECT_EQ(Server->RequestCount("a.txt"), 0u);
}

TEST_F(BucketServerTest, SequentialRequestsOfOneClientShareOneConnection)
{
	// Both clients live to the end of the test, so the first connection stays open while the
	// second client connects, and the two cannot share a client port.
	CurlClient First;
	for (int Index = 0; Index < 4; ++Index)
	{
		ASSERT_EQ(First.Get(Server->Url("a.txt")).Code, CURLE_OK);
	}
	CurlClient Second;
	ASSERT_EQ(Second.Get(Server->Url("a.txt")).Code, CURLE_OK);

	const std::vector<corv::tools::RequestRecord> Requests = Server->Requests();
	ASSERT_EQ(Requests.size(), 5u);
	std::set<int> FirstPorts;
	for (int Index = 0; Index < 4; ++Index)
	{
		FirstPorts.insert(Requests[Index].RemotePort);
	}
	// One distinct port over four requests means that they travelled over one connection.
	EXPECT_EQ(FirstPorts.size(), 1u);
	EXPECT_NE(Requests[4].RemotePort, Requests[0].RemotePort);
	// Two connections were open but the requests came one after another, so an idle connection
	// must not count as a request.
	EXPECT_EQ(Server->MaxConcurrentRequests(), 1);
}

TEST_F(BucketServerTest, CountsRequestsAnsweredAtTheSameTime)
{
	// Long enough for the second request to arrive while the first is still waiting for its
	// answer.
	Server->Script("a.txt", PathScript::DelayedFile(300ms));
	auto Fetch = [this] {
		CurlClient Client;
		return Client.Get(Server->Url("a.txt")).Body;
	};
	auto One = std::async(std::launch::async, Fetch);
	auto Two = std::async(std::launch::async, Fetch);
	EXPECT_EQ(One.get(), "alpha");
	EXPECT_EQ(Two.get(), "alpha");
	EXPECT_EQ(Server->MaxConcurrentRequests(), 2);
}

TEST_F(BucketServerTest, HeldRequestIsAnsweredWhenReleased)
{
	// Requests are counted from 0, so this holds the second one; the fetch of a.txt below is
	// request 0 and passes.
	Server->HoldRequest(1);
	CurlClient Client;
	EXPECT_EQ(Client.Get(Server->Url("a.txt")).Body, "alpha") << "request 0 is not held";
	EXPECT_FALSE(Server->WaitForHolding(0ms));

	auto Held = std::async(std::launch::async, [this] {
		CurlClient Waiting;
		return Waiting.Get(Server->Url("dir/big.bin"));
	});
	// Without this wait, the next check could pass merely because the request had not reached the
	// server yet.
	ASSERT_TRUE(Server->WaitForHolding(10s));
	// A wait of zero only reads the state: timeout means that the fetch is still running.
	EXPECT_EQ(Held.wait_for(0ms), std::future_status::timeout) << "a held request is not answered";
	Server->ReleaseHeld();
	const FetchResult Released = Held.get();
	EXPECT_EQ(Released.Status, 200);
	EXPECT_TRUE(Released.Body == BigBody) << Released.Body.size() << " bytes";

	// The release also ends the holding state, so a later wait does not see the old hold.
	EXPECT_FALSE(Server->WaitForHolding(0ms));
	EXPECT_EQ(Client.Get(Server->Url("a.txt")).Body, "alpha") << "only one request is held";
	EXPECT_EQ(Server->RequestedPaths(), (std::vector<std::string>{"a.txt", "dir/big.bin", "a.txt"}));
}

TEST_F(BucketServerTest, ReleaseBeforeTheRequestComesCancelsTheHold)
{
	Server->HoldRequest(0);
	// The release cancels a hold that has caught nothing yet. Otherwise the fetch below would
	// block this thread, and nobody would be left to release it.
	Server->ReleaseHeld();
	CurlClient Client;
	EXPECT_EQ(Client.Get(Server->Url("a.txt")).Body, "alpha");
}

TEST_F(BucketServerTest, HeldBodySendsItsPartThenHoldsAndClosesShort)
{
	// The part is kept below the size, so even a part as large as the file stops short.
	const std::vector<std::pair<std::size_t, std::size_t>> Cases = {
		{0, 0}, {100'000, 100'000}, {BigBody.size(), BigBody.size() - 1}};
	for (const auto& [Part, Sent] : Cases)
	{
		// With the whole size of 3145745 as the part, 3145744 bytes go out. The release then
		// closes the connection instead of sending the rest, so curl sees a partial file under the
		// full declared length.
		Server->Script("dir/big.bin", PathScript::HeldBody(Part));
		auto Held = std::async(std::launch::async, [this] {
			CurlClient Waiting;
			return Waiting.Get(Server->Url("dir/big.bin"));
		});
		ASSERT_TRUE(Server->WaitForHolding(10s)) << Part;
		EXPECT_EQ(Held.wait_for(0ms), std::future_status::timeout) << Part;
		Server->ReleaseHeld();
		const FetchResult Result = Held.get();
		EXPECT_EQ(Result.Code, CURLE_PARTIAL_FILE) << Part;
		EXPECT_EQ(Result.Status, 200) << Part;
		EXPECT_EQ(Result.DeclaredLength, static_cast<curl_off_t>(BigBody.size())) << Part;
		EXPECT_TRUE(Result.Body == BigBody.substr(0, Sent)) << Part << ": " << Result.Body.size() << " bytes";
	}
	// An empty file has no byte to keep back, so nothing is held and the fetch can run on this
	// thread without a release.
	Server->Script("empty.txt", PathScript::HeldBody(10));
	CurlClient Client;
	const FetchResult Empty = Client.Get(Server->Url("empty.txt"));
	EXPECT_EQ(Empty.Code, CURLE_OK);
	EXPECT_EQ(Empty.Status, 200);
}

TEST_F(BucketServerTest, StopEndsHeldAnswersWithoutAnswering)
{
	Server->Script("dir/big.bin", PathScript::HeldBody(10));
	// Request 0 is held by its script after ten bytes of its body; this holds request 1 before any
	// of its answer.
	Server->HoldRequest(1);
	auto Fetch = [this](const char* Path) {
		return std::async(std::launch::async, [this, Path] {
			CurlClient Waiting;
			return Waiting.Get(Server->Url(Path));
		});
	};
	auto Part = Fetch("dir/big.bin");
	ASSERT_TRUE(Server->WaitForHolding(10s));
	auto Whole = Fetch("a.txt");
	// The first request is already holding, so WaitForHolding could not tell when the second
	// arrives; the request count can.
	while (Server->RequestCount("a.txt") < 1)
	{
		std::this_thread::yield();
	}
	Server->Stop();
	// Stopping cuts both connections, but the codes differ: the first client already had headers
	// and ten bytes, the second had nothing.
	const FetchResult Cut = Part.get();
	EXPECT_EQ(Cut.Code, CURLE_PARTIAL_FILE);
	EXPECT_TRUE(Cut.Body == BigBody.substr(0, 10)) << Cut.Body.size() << " bytes";
	const FetchResult Unanswered = Whole.get();
	EXPECT_EQ(Unanswered.Code, CURLE_GOT_NOTHING);
	EXPECT_EQ(Unanswered.Status, 0);
}

TEST_F(BucketServerTest, BindsAGivenPortAndRefusesOneInUse)
{
	const int Port = UnusedLoopbackPort();
	BucketServer OnPort(Root);
	ASSERT_TRUE(OnPort.Start(Port));
	EXPECT_EQ(OnPort.Port(), Port);
	CurlClient Client;
	EXPECT_EQ(Client.Get(OnPort.Url("a.txt")).Body, "alpha");

	BucketServer Clash(Root);
	// The fixture's server is listening on this port, so a second bind has to fail.
	EXPECT_FALSE(Clash.Start(Server->Port()));
	// A server that is already running refuses another start.
	EXPECT_FALSE(OnPort.Start());
}

} // namespace
