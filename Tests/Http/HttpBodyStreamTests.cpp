/*
 * Checks what becomes of a response body when a receive stream is attached to the request, and how
 * sockets are flagged while a transfer runs. One test streams a large file into an atomic writer
 * and commits it; another attaches an archive that fails partway. Both pump until the completion
 * callback has filled a shared outcome. The socket test holds a delayed reply open and walks the
 * process's own descriptors, so it needs Linux's /proc.
 */
#include "HAL/AtomicFileWriter.h"
#include "HAL/TemporaryFileName.h"
#include "HttpTestFixture.h"
#include "LogCapture.h"
#include "TestProject.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>

using corv::tools::PathScript;
using namespace std::chrono_literals;

namespace
{
// Takes bytes until Limit, then fails as a full disk would; counts what reached it.
class FFailingArchive final : public FArchive
{
public:
	explicit FFailingArchive(int64 InLimit) : Limit(InLimit) {}

	void Serialize(void*, int64 Num) override
	{
		if (IsError())
		{
			// Counted, not just ignored, so a test can tell whether the sender stopped at the
			// first error.
			++WritesAfterError;
			return;
		}
		// The write that crosses the limit is counted as well. With a limit of 1048576, exactly
		// that many bytes still succeed and one more sets the error.
		Taken += Num;
		if (Taken > Limit)
		{
			SetError();
		}
	}

	int64 Limit;
	int64 Taken = 0;
	int32 WritesAfterError = 0;
};

std::string ReadAll(const std::filesystem::path& Path)
{
	// Binary mode keeps the bytes as they are; a file that cannot be opened reads as an empty
	// string.
	std::ifstream In(Path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(In), {});
}

// Local port of a connected TCP socket's peer, or -1.
int PeerPort(int Descriptor)
{
	sockaddr_storage Address{};
	socklen_t Length = sizeof(Address);
	// The family is checked before the cast to an IPv4 address. Unconnected, IPv6 and local
	// sockets all give -1, which equals no server port.
	if (::getpeername(Descriptor, reinterpret_cast<sockaddr*>(&Address), &Length) != 0 || Address.ss_family != AF_INET)
	{
		return -1;
	}
	return ntohs(reinterpret_cast<sockaddr_in*>(&Address)->sin_port);
}
}

TEST_F(FHttpTest, StreamedBodyLargerThanAnyBufferArrivesWholeAndIsNotHeld)
{
	const FTestProject Project;
	const std::filesystem::path Target = Project.Path("Saved/big.bin");
	auto Writer = std::make_shared<FAtomicFileWriter>(FString(Target.string()));
	auto Outcome = std::make_shared<FOutcome>();
	TSharedRef<IHttpRequest> Request = MakeGet(Server->Url("big.bin"));
	ASSERT_TRUE(Request->SetResponseBodyReceiveStream(Writer));
	CaptureInto(*Request, Outcome);
	Request->ProcessRequest();
	EXPECT_FALSE(Request->SetResponseBodyReceiveStream(Writer)) << "the stream of a request in flight stays";
	ASSERT_TRUE(PumpUntil([&] { return Outcome->Calls > 0; }));

	ASSERT_TRUE(Outcome->Response);
	EXPECT_EQ(Outcome->Response->GetResponseCode(), 200);
	EXPECT_EQ(Outcome->Response->GetContent().Num(), 0) << "a streamed body is not held in memory";
	EXPECT_FALSE(std::filesystem::exists(Target)) << "nothing stands at the target before the commit";
	ASSERT_TRUE(Writer->Commit());
	// Compared inside EXPECT_TRUE so that a mismatch prints the file size instead of megabytes of
	// binary data.
	EXPECT_TRUE(ReadAll(Target) == BigBody) << std::filesystem::file_size(Target) << " bytes";
	EXPECT_EQ(FTestProject::Names(FTemporaryFileName::Directory().ToStdString()), std::vector<std::string>{})
		<< "the temporary file is gone";
}

TEST_F(FHttpTest, StreamThatFailsMidTransferEndsItWithoutAResponse)
{
	FLogCapture Log;
	// The limit is 1 MiB and the body 3145733 bytes, so the error falls well before the end.
	auto Sink = std::make_shared<FFailingArchive>(1024 * 1024);
	auto Outcome = std::make_shared<FOutcome>();
	TSharedRef<IHttpRequest> Request = MakeGet(Server->Url("big.bin"));
	Request->SetResponseBodyReceiveStream(Sink);
	CaptureInto(*Request, Outcome);
	Request->ProcessRequest();
	ASSERT_TRUE(PumpUntil([&] { return Outcome->Calls > 0; }));

	EXPECT_FALSE(Outcome->Response);
	EXPECT_FALSE(Outcome->bConnectedSuccessfully);
	EXPECT_EQ(Sink->WritesAfterError, 0) << "the transfer stops at the failed write";
	EXPECT_LT(Sink->Taken, static_cast<int64>(BigBody.size()));
	EXPECT_EQ(Log.MessagesContaining("no response"),
		std::vector<std::string>{"GET " + Server->Url("big.bin") + ": no response: could not store the body"});
}

TEST_F(FHttpTest, EverySocketOfATransferIsClosedOnExec)
{
	// The delay keeps the connection open during the scan below, which starts once the server has
	// counted the request.
	Server->Script("slow.bin", PathScript::DelayedFile(3s));
	auto Outcome = std::make_shared<FOutcome>();
	TSharedRef<IHttpRequest> Request = MakeGet(Server->Url("slow.bin"));
	CaptureInto(*Request, Outcome);
	Request->ProcessRequest();
	ASSERT_TRUE(PumpUntil([&] { return Server->RequestCount("slow.bin") == 1; }));

	// The transfer's connection, and the local sockets the transfer thread is woken through.
	int32 ClientSockets = 0;
	for (const auto& Entry : std::filesystem::directory_iterator("/proc/self/fd"))
	{
		const int Descriptor = std::stoi(Entry.path().filename().string());
		struct stat Info;
		int Domain = -1;
		socklen_t Length = sizeof(Domain);
		// Files, pipes and the descriptor of this very directory walk are skipped; only sockets
		// whose domain can be read go on.
		if (::fstat(Descriptor, &Info) != 0 || !S_ISSOCK(Info.st_mode) ||
			::getsockopt(Descriptor, SOL_SOCKET, SO_DOMAIN, &Domain, &Length) != 0)
		{
			continue;
		}
		const bool bCloseOnExec = (::fcntl(Descriptor, F_GETFD) & FD_CLOEXEC) != 0;
		// The peer's port picks out the client's end. A socket accepted by the server has that
		// port as its own, not as its peer's.
		if (PeerPort(Descriptor) == Server->Port())
		{
			++ClientSockets;
			EXPECT_TRUE(bCloseOnExec) << "the transfer's socket " << Descriptor;
		}
		else if (Domain == AF_UNIX)
		{
			EXPECT_TRUE(bCloseOnExec) << "the local socket " << Descriptor;
		}
	}
	EXPECT_EQ(ClientSockets, 1);
	Server->Stop();
	// Only the arrival of a completion counts here, whatever its result.
	EXPECT_TRUE(PumpUntil([&] { return Outcome->Calls > 0; }));
}
