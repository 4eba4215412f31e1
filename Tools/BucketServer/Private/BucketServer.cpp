#include "BucketServer.h"

#include "BucketPath.h"
#include "ServerConnections.h"

#include <httplib.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace corv::tools
{
namespace
{

constexpr const char* BodyType = "application/octet-stream";
constexpr std::size_t FileChunkBytes = 256 * 1024;
// Clients such as a download chain keep one connection for thousands of requests.
constexpr std::size_t KeepAliveRequests = 1'000'000;
constexpr time_t KeepAliveIdleSeconds = 15;
// Each open connection holds one thread while it lasts, idle or not.
constexpr std::size_t ConnectionThreads = 32;

class FileDescriptor
{
public:
	explicit FileDescriptor(int InDescriptor) : Descriptor(InDescriptor) {}
	~FileDescriptor()
	{
		if (Descriptor >= 0)
		{
			close(Descriptor);
		}
	}
	FileDescriptor(const FileDescriptor&) = delete;
	FileDescriptor& operator=(const FileDescriptor&) = delete;

	int Get() const { return Descriptor; }

private:
	int Descriptor;
};

// A file being sent: its descriptor and the buffer its chunks are read into.
struct FileStream
{
	explicit FileStream(int Descriptor) : File(Descriptor) {}

	FileDescriptor File;
	std::vector<char> Buffer;
};

} // namespace

class BucketServer::Impl
{
public:
	explicit Impl(std::filesystem::path InRoot) : Root(std::move(InRoot)) {}

	// Counts a request as being answered until the response that holds it is gone.
	class InFlightToken
	{
	public:
		explicit InFlightToken(Impl& InOwner) : Owner(InOwner)
		{
			std::lock_guard Lock(Owner.RecordsMutex);
			++Owner.InFlight;
			Owner.MaxInFlight = std::max(Owner.MaxInFlight, Owner.InFlight);
		}
		~InFlightToken()
		{
			std::lock_guard Lock(Owner.RecordsMutex);
			--Owner.InFlight;
		}
		InFlightToken(const InFlightToken&) = delete;
		InFlightToken& operator=(const InFlightToken&) = delete;

	private:
		Impl& Owner;
	};

	void Answer(const httplib::Request& Request, httplib::Response& Response)
	{
		// The library's own reading of the path keeps "+" and lets a stray "%" through; a store reads neither so.
		const std::optional<std::string> Path = DecodeRequestPath(Request.target);
		const std::string Key(BucketKey(Path ? *Path : Request.path));
		const bool bHeld = Record(Key, Request);
		auto Token = std::make_shared<InFlightToken>(*this);
		if (!Path)
		{
			Response.status = 400;
			return;
		}

		const PathScript Script = FindScript(Key).value_or(PathScript{});
		// A server going away answers nothing more.
		if ((bHeld && Hold()) || (Script.Delay.count() > 0 && WaitUnlessStopped(Script.Delay)))
		{
			DropConnection(Request, Response);
			return;
		}

		switch (Script.Action)
		{
		case PathScript::Kind::ServeFile:
			ServeFile(*Path, Response, std::move(Token), std::nullopt);
			break;
		case PathScript::Kind::HeldBody:
			ServeFile(*Path, Response, std::move(Token), Script.SentBytes);
			break;
		case PathScript::Kind::Reply:
			Response.status = Script.Status;
			if (!Script.Body.empty())
			{
				Response.set_content(Script.Body, BodyType);
			}
			break;
		case PathScript::Kind::DropConnection:
			DropConnection(Request, Response);
			break;
		case PathScript::Kind::TruncatedBody:
			SendTruncated(Script, Response, std::move(Token));
			break;
		}
	}

	// True when the wait ended because the server stops.
	bool WaitUnlessStopped(std::chrono::milliseconds Delay)
	{
		std::unique_lock Lock(StopMutex);
		return StopSignal.wait_for(Lock, Delay, [this] { return bStopping; });
	}

	// Keeps the calling answer back until ReleaseHeld or Stop; true when it ended because the server stops.
	bool Hold()
	{
		std::unique_lock Lock(StopMutex);
		const std::uint64_t Release = Releases;
		++Holding;
		StopSignal.notify_all();
		StopSignal.wait(Lock, [this, Release] { return bStopping || Releases != Release; });
		--Holding;
		return bStopping;
	}

	static void DropConnection(const httplib::Request& Request, httplib::Response& Response)
	{
		ShutdownServerConnections(Request.local_port, Request.remote_port);
		Response.status = 500; // never reaches the client
	}

	// HoldAfter: the bytes sent before the answer holds and then closes short; none sends the whole file.
	void ServeFile(const std::string& RequestPath, httplib::Response& Response, std::shared_ptr<InFlightToken> Token,
		std::optional<std::size_t> HoldAfter)
	{
		const std::optional<std::filesystem::path> FilePath = ResolveBucketPath(Root, RequestPath);
		if (!FilePath)
		{
			Response.status = 400;
			return;
		}
		auto Stream = std::make_shared<FileStream>(open(FilePath->c_str(), O_RDONLY | O_CLOEXEC));
		struct stat Info = {};
		if (Stream->File.Get() < 0 || fstat(Stream->File.Get(), &Info) != 0 || !S_ISREG(Info.st_mode))
		{
			Response.status = 404;
			return;
		}
		Response.status = 200;
		const auto Size = static_cast<std::size_t>(Info.st_size);
		if (Size == 0)
		{
			return;
		}
		if (HoldAfter)
		{
			HoldAfter = std::min(*HoldAfter, Size - 1);
		}
		// Streamed chunk by chunk so a file of any size costs one buffer of memory.
		Response.set_content_provider(Size, BodyType,
			[this, Stream, Token, HoldAfter, Size](
				std::size_t Offset, std::size_t Length, httplib::DataSink& Sink) mutable {
				if (HoldAfter && Offset >= *HoldAfter)
				{
					// Failing the provider makes the server close the connection short of the announced length.
					Hold();
					return false;
				}
				Stream->Buffer.resize(std::min({Length, FileChunkBytes, HoldAfter.value_or(Size) - Offset}));
				const ssize_t Read =
					pread(Stream->File.Get(), Stream->Buffer.data(), Stream->Buffer.size(), static_cast<off_t>(Offset));
				// The answer ends before its last bytes leave: a client that sends its next request only once it
				// has them, on a new connection too, is never counted twice at once.
				if (Read > 0 && Offset + static_cast<std::size_t>(Read) == Size)
				{
					Token.reset();
				}
				return Read > 0 && Sink.write(Stream->Buffer.data(), static_cast<std::size_t>(Read));
			});
	}

	static void SendTruncated(
		const PathScript& Script, httplib::Response& Response, std::shared_ptr<InFlightToken> Token)
	{
		Response.status = Script.Status;
		auto Body = std::make_shared<const std::string>(Script.Body);
		const std::size_t SentBytes = Script.SentBytes;
		// Failing the provider makes the server close the connection short of the announced length.
		Response.set_content_provider(
			Body->size(), BodyType, [Body, SentBytes, Token](std::size_t Offset, std::size_t, httplib::DataSink& Sink) {
				if (Offset == 0 && SentBytes > 0)
				{
					Sink.write(Body->data(), SentBytes);
				}
				return false;
			});
	}

	// Records the request; true when it is the one to hold.
	bool Record(const std::string& Key, const httplib::Request& Request)
	{
		RequestRecord Entry{Key, Request.remote_port, Request.method, {}};
		for (const auto& [Name, Value] : Request.headers)
		{
			std::string LowerName = Name;
			std::transform(LowerName.begin(), LowerName.end(), LowerName.begin(),
				[](unsigned char Letter) { return static_cast<char>(std::tolower(Letter)); });
			Entry.Headers.emplace(std::move(LowerName), Value);
		}
		std::lock_guard Lock(RecordsMutex);
		const bool bHeld = HeldIndex == Requests.size();
		if (bHeld)
		{
			HeldIndex.reset();
		}
		Requests.push_back(std::move(Entry));
		++Counts[Key];
		return bHeld;
	}

	std::optional<PathScript> FindScript(const std::string& Key) const
	{
		std::lock_guard Lock(ScriptsMutex);
		const auto Found = Scripts.find(Key);
		if (Found == Scripts.end())
		{
			return std::nullopt;
		}
		return Found->second;
	}

	const std::filesystem::path Root;
	std::unique_ptr<httplib::Server> Server;
	std::thread ListenThread;
	int BoundPort = 0;

	// Under StopMutex, as the holds wait on StopSignal.
	mutable std::mutex StopMutex;
	mutable std::condition_variable StopSignal;
	bool bStopping = false;
	int Holding = 0;
	std::uint64_t Releases = 0;

	mutable std::mutex ScriptsMutex;
	std::map<std::string, PathScript, std::less<>> Scripts;

	mutable std::mutex RecordsMutex;
	std::vector<RequestRecord> Requests;
	std::map<std::string, std::size_t, std::less<>> Counts;
	int InFlight = 0;
	int MaxInFlight = 0;
	std::optional<std::size_t> HeldIndex;
};

BucketServer::BucketServer(std::filesystem::path Root) : State(std::make_unique<Impl>(std::move(Root)))
{
}

BucketServer::~BucketServer()
{
	Stop();
}

bool BucketServer::Start(int Port)
{
	if (State->Server)
	{
		return false;
	}
	auto Server = std::make_unique<httplib::Server>();
	Server->set_tcp_nodelay(true);
	// The library's default also sets SO_REUSEPORT, which would let a second server share a busy port.
	Server->set_socket_options([](int Socket) {
		const int On = 1;
		setsockopt(Socket, SOL_SOCKET, SO_REUSEADDR, &On, sizeof(On));
	});
	Server->set_keep_alive_max_count(KeepAliveRequests);
	Server->set_keep_alive_timeout(KeepAliveIdleSeconds);
	Server->new_task_queue = [] { return new httplib::ThreadPool(ConnectionThreads); };
	Server->Get(R"(/.*)",
		[this](const httplib::Request& Request, httplib::Response& Response) { State->Answer(Request, Response); });

	const char* Host = "127.0.0.1";
	const int Bound = Port == 0 ? Server->bind_to_any_port(Host) : (Server->bind_to_port(Host, Port) ? Port : -1);
	if (Bound <= 0)
	{
		return false;
	}
	{
		std::lock_guard Lock(State->StopMutex);
		State->bStopping = false;
	}
	State->BoundPort = Bound;
	State->Server = std::move(Server);
	auto ListenEnded = std::make_shared<std::atomic<bool>>(false);
	State->ListenThread = std::thread([Listener = State->Server.get(), ListenEnded] {
		// A client that hangs up mid-answer must fail the write, not raise SIGPIPE in the host
		// process; the connection threads are started from here and inherit the mask.
		sigset_t Pipe;
		sigemptyset(&Pipe);
		sigaddset(&Pipe, SIGPIPE);
		pthread_sigmask(SIG_BLOCK, &Pipe, nullptr);
		Listener->listen_after_bind();
		*ListenEnded = true;
	});
	// The library ignores a stop that comes before its accept loop runs, so wait for that loop.
	while (!State->Server->is_running() && !*ListenEnded)
	{
		std::this_thread::sleep_for(std::chrono::microseconds(100));
	}
	return true;
}

void BucketServer::Stop()
{
	if (!State->Server)
	{
		return;
	}
	{
		std::lock_guard Lock(State->StopMutex);
		State->bStopping = true;
	}
	State->StopSignal.notify_all();
	State->Server->stop();
	// Idle keep-alive connections would otherwise hold the join until their idle time-out.
	ShutdownServerConnections(State->BoundPort, -1);
	State->ListenThread.join();
	State->Server.reset();
}

int BucketServer::Port() const
{
	return State->BoundPort;
}

std::string BucketServer::Url(std::string_view Path) const
{
	return "http://127.0.0.1:" + std::to_string(State->BoundPort) + "/" + std::string(BucketKey(Path));
}

void BucketServer::Script(std::string_view Path, PathScript NewScript)
{
	std::lock_guard Lock(State->ScriptsMutex);
	State->Scripts.insert_or_assign(std::string(BucketKey(Path)), std::move(NewScript));
}

void BucketServer::ClearScript(std::string_view Path)
{
	std::lock_guard Lock(State->ScriptsMutex);
	const auto Found = State->Scripts.find(BucketKey(Path));
	if (Found != State->Scripts.end())
	{
		State->Scripts.erase(Found);
	}
}

void BucketServer::ClearScripts()
{
	std::lock_guard Lock(State->ScriptsMutex);
	State->Scripts.clear();
}

std::size_t BucketServer::RequestCount(std::string_view Path) const
{
	std::lock_guard Lock(State->RecordsMutex);
	const auto Found = State->Counts.find(BucketKey(Path));
	return Found == State->Counts.end() ? 0 : Found->second;
}

std::vector<std::string> BucketServer::RequestedPaths() const
{
	std::lock_guard Lock(State->RecordsMutex);
	std::vector<std::string> Paths;
	Paths.reserve(State->Requests.size());
	for (const RequestRecord& Request : State->Requests)
	{
		Paths.push_back(Request.Path);
	}
	return Paths;
}

std::vector<RequestRecord> BucketServer::Requests() const
{
	std::lock_guard Lock(State->RecordsMutex);
	return State->Requests;
}

int BucketServer::MaxConcurrentRequests() const
{
	std::lock_guard Lock(State->RecordsMutex);
	return State->MaxInFlight;
}

void BucketServer::ClearRequests()
{
	std::lock_guard Lock(State->RecordsMutex);
	State->Requests.clear();
	State->Counts.clear();
	State->MaxInFlight = State->InFlight;
}

void BucketServer::HoldRequest(std::size_t Index)
{
	std::lock_guard Lock(State->RecordsMutex);
	State->HeldIndex = Index;
}

bool BucketServer::WaitForHolding(std::chrono::milliseconds Timeout) const
{
	std::unique_lock Lock(State->StopMutex);
	return State->StopSignal.wait_for(Lock, Timeout, [this] { return State->Holding > 0; });
}

void BucketServer::ReleaseHeld()
{
	{
		std::lock_guard Lock(State->RecordsMutex);
		State->HeldIndex.reset();
	}
	{
		std::lock_guard Lock(State->StopMutex);
		++State->Releases;
	}
	State->StopSignal.notify_all();
}

} // namespace corv::tools
