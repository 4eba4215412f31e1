#include "HttpThread.h"

#include "Async/GameThreadTaskQueue.h"
#include "Containers/Array.h"
#include "CurlHttpRequest.h"
#include "CurlHttpResponse.h"
#include "HttpLog.h"

#include <curl/curl.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The descriptors open in this process.
std::set<int> OpenDescriptors()
{
	std::set<int> Descriptors;
	if (DIR* Folder = ::opendir("/proc/self/fd"))
	{
		while (const dirent* Entry = ::readdir(Folder))
		{
			// The listing's own descriptor is closed again below.
			if (Entry->d_name[0] != '.' && std::atoi(Entry->d_name) != ::dirfd(Folder))
			{
				Descriptors.insert(std::atoi(Entry->d_name));
			}
		}
		::closedir(Folder);
	}
	return Descriptors;
}

class FCurlMulti
{
public:
	FCurlMulti()
	{
		// The multi handle opens descriptors for its wake-up without close-on-exec, and offers no hook for
		// them: those that appear while it is made are marked here, so no started program inherits them.
		const std::set<int> Before = OpenDescriptors();
		Handle = curl_multi_init();
		for (const int Descriptor : OpenDescriptors())
		{
			if (!Before.count(Descriptor))
			{
				::fcntl(Descriptor, F_SETFD, ::fcntl(Descriptor, F_GETFD) | FD_CLOEXEC);
			}
		}
	}
	~FCurlMulti() { curl_multi_cleanup(Handle); }
	FCurlMulti(const FCurlMulti&) = delete;
	FCurlMulti& operator=(const FCurlMulti&) = delete;

	CURLM* Get() const { return Handle; }

private:
	CURLM* Handle = nullptr;
};

class FCurlEasy
{
public:
	FCurlEasy() : Handle(curl_easy_init()) {}
	~FCurlEasy() { curl_easy_cleanup(Handle); }
	FCurlEasy(const FCurlEasy&) = delete;
	FCurlEasy& operator=(const FCurlEasy&) = delete;

	CURL* Get() const { return Handle; }

private:
	CURL* Handle;
};

class FCurlHeaderList
{
public:
	FCurlHeaderList() = default;
	~FCurlHeaderList() { curl_slist_free_all(List); }
	FCurlHeaderList(const FCurlHeaderList&) = delete;
	FCurlHeaderList& operator=(const FCurlHeaderList&) = delete;

	void Append(const std::string& Line)
	{
		if (curl_slist* Longer = curl_slist_append(List, Line.c_str()))
		{
			List = Longer;
		}
	}
	curl_slist* Get() const { return List; }

private:
	curl_slist* List = nullptr;
};

// Bodies are held in a TArray, whose sizes are int32.
constexpr curl_off_t MaxBodyBytes = std::numeric_limits<int32>::max();
// The thread sleeps in libcurl's poll until a transfer needs it or a request or stop wakes it.
constexpr int IdleWaitMilliseconds = 60 * 1000;
// How long the thread watches for the next request after the last transfer has ended.
constexpr std::chrono::microseconds NextRequestWatch{300};

void InitCurlOnce()
{
	static std::once_flag Once;
	std::call_once(Once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One request on its way: what was copied from it when it was sent, and the body as it arrives.
struct FTransfer
{
	explicit FTransfer(TSharedRef<FCurlHttpRequest> InRequest) : Request(std::move(InRequest)) {}

	TSharedRef<FCurlHttpRequest> Request;
	std::string URL;       // as sent
	std::string LoggedURL; // as the caller gave it
	std::string Verb;
	bool bLoopbackHost = false;
	long TimeoutMilliseconds = 0;
	FCurlHeaderList HeaderList;
	FCurlEasy Easy;
	// Where the body goes when the caller gave a stream; otherwise it is held in Body.
	TSharedPtr<FArchive> BodyStream;
	bool bStreamFailed = false;
	TArray<uint8> Body;
	bool bReserved = false;
	bool bTooLarge = false;
};

// A body this large is held in memory whole, so faulting in its pages costs more than receiving it; asking
// for huge pages over its storage (where the kernel allows them) cuts that cost several times.
constexpr curl_off_t HugePageBodyBytes = curl_off_t(64) << 20;

void AdviseHugePages(void* Storage, size_t Bytes)
{
	constexpr uintptr_t HugePage = uintptr_t(2) << 20;
	const uintptr_t Begin = (reinterpret_cast<uintptr_t>(Storage) + HugePage - 1) & ~(HugePage - 1);
	const uintptr_t End = (reinterpret_cast<uintptr_t>(Storage) + Bytes) & ~(HugePage - 1);
	if (End > Begin)
	{
		::madvise(reinterpret_cast<void*>(Begin), End - Begin, MADV_HUGEPAGE);
	}
}

size_t ReceiveBody(char* Data, size_t Size, size_t Count, void* UserData)
{
	FTransfer& Transfer = *static_cast<FTransfer*>(UserData);
	const size_t Bytes = Size * Count;
	if (Transfer.BodyStream)
	{
		Transfer.BodyStream->Serialize(Data, static_cast<int64>(Bytes));
		Transfer.bStreamFailed = Transfer.BodyStream->IsError();
		return Transfer.bStreamFailed ? 0 : Bytes;
	}
	if (!Transfer.bReserved)
	{
		// Reserving the announced length up front keeps a large body at one allocation of its size.
		Transfer.bReserved = true;
		curl_off_t Announced = -1;
		curl_easy_getinfo(Transfer.Easy.Get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &Announced);
		if (Announced > MaxBodyBytes)
		{
			Transfer.bTooLarge = true;
			return 0;
		}
		if (Announced > 0)
		{
			Transfer.Body.Reserve(static_cast<int32>(Announced));
			if (Announced >= HugePageBodyBytes)
			{
				AdviseHugePages(Transfer.Body.GetData(), static_cast<size_t>(Announced));
			}
		}
	}
	const int32 Held = Transfer.Body.Num();
	if (static_cast<curl_off_t>(Held) + static_cast<curl_off_t>(Bytes) > MaxBodyBytes)
	{
		Transfer.bTooLarge = true;
		return 0;
	}
	Transfer.Body.SetNumUninitialized(Held + static_cast<int32>(Bytes));
	std::memcpy(Transfer.Body.GetData() + Held, Data, Bytes);
	return Bytes;
}

// Every socket of a transfer is closed on exec, so a program the process starts inherits none.
curl_socket_t OpenSocket(void*, curlsocktype, curl_sockaddr* Address)
{
	return ::socket(Address->family, Address->socktype | SOCK_CLOEXEC, Address->protocol);
}
}

class FHttpThread::FImpl
{
public:
	FImpl()
	{
		InitCurlOnce();
		Worker = std::thread([this] { Run(); });
	}

	~FImpl()
	{
		{
			std::lock_guard Lock(Mutex);
			bStopping = true;
		}
		curl_multi_wakeup(Multi.Get());
		Worker.join();
	}

	void Add(std::unique_ptr<FTransfer> Transfer)
	{
		{
			std::lock_guard Lock(Mutex);
			Incoming.push_back(std::move(Transfer));
		}
		bHasIncoming.store(true, std::memory_order_release);
		curl_multi_wakeup(Multi.Get());
	}

private:
	void Run()
	{
		// A peer that hangs up must fail the write, not raise SIGPIPE in the process.
		sigset_t Pipe;
		sigemptyset(&Pipe);
		sigaddset(&Pipe, SIGPIPE);
		pthread_sigmask(SIG_BLOCK, &Pipe, nullptr);

		while (TakeIncoming())
		{
			int Running = 0;
			curl_multi_perform(Multi.Get(), &Running);
			int Left = 0;
			bool bFinished = false;
			while (CURLMsg* Message = curl_multi_info_read(Multi.Get(), &Left))
			{
				if (Message->msg == CURLMSG_DONE)
				{
					Finish(Message->easy_handle, Message->data.result);
					bFinished = true;
				}
			}
			if (bFinished && Active.empty() && AwaitNextRequest())
			{
				continue;
			}
			curl_multi_poll(Multi.Get(), nullptr, 0, IdleWaitMilliseconds, nullptr);
		}
		for (auto& [Easy, Transfer] : Active)
		{
			curl_multi_remove_handle(Multi.Get(), Easy);
		}
		Active.clear();
	}

	// A chain of downloads sends its next request from the completion of the one before, a moment after it is
	// handed over: watching for it that long saves a sleep and a wake-up of this thread per file. True when
	// a request came.
	bool AwaitNextRequest() const
	{
		const auto Until = std::chrono::steady_clock::now() + NextRequestWatch;
		while (!bHasIncoming.load(std::memory_order_acquire))
		{
			if (std::chrono::steady_clock::now() >= Until)
			{
				return false;
			}
		}
		return true;
	}

	// Starts the requests sent since the last turn; false once the thread is to stop.
	bool TakeIncoming()
	{
		std::vector<std::unique_ptr<FTransfer>> Started;
		{
			std::lock_guard Lock(Mutex);
			if (bStopping)
			{
				return false;
			}
			Started.swap(Incoming);
			bHasIncoming.store(false, std::memory_order_relaxed);
		}
		for (std::unique_ptr<FTransfer>& Transfer : Started)
		{
			Configure(*Transfer);
			CURL* Easy = Transfer->Easy.Get();
			Active.emplace(Easy, std::move(Transfer));
			curl_multi_add_handle(Multi.Get(), Easy);
		}
		return true;
	}

	static void Configure(FTransfer& Transfer)
	{
		CURL* Easy = Transfer.Easy.Get();
		curl_easy_setopt(Easy, CURLOPT_URL, Transfer.URL.c_str());
		curl_easy_setopt(Easy, CURLOPT_PROTOCOLS_STR, "http,https");
		curl_easy_setopt(Easy, CURLOPT_NOSIGNAL, 1L);
		curl_easy_setopt(Easy, CURLOPT_OPENSOCKETFUNCTION, &OpenSocket);
		if (Transfer.Verb != "GET")
		{
			curl_easy_setopt(Easy, CURLOPT_CUSTOMREQUEST, Transfer.Verb.c_str());
		}
		curl_easy_setopt(Easy, CURLOPT_HTTPHEADER, Transfer.HeaderList.Get());
		curl_easy_setopt(Easy, CURLOPT_TIMEOUT_MS, Transfer.TimeoutMilliseconds);
		if (Transfer.bLoopbackHost)
		{
			// A proxy from the environment has no business with a loopback address.
			curl_easy_setopt(Easy, CURLOPT_NOPROXY, "*");
		}
		// Larger reads than the default 16 KiB: fewer turns of the receive loop for large bodies.
		curl_easy_setopt(Easy, CURLOPT_BUFFERSIZE, 512L * 1024L);
		curl_easy_setopt(Easy, CURLOPT_WRITEFUNCTION, &ReceiveBody);
		curl_easy_setopt(Easy, CURLOPT_WRITEDATA, &Transfer);
	}

	void Finish(CURL* Easy, CURLcode Result)
	{
		curl_multi_remove_handle(Multi.Get(), Easy);
		const auto Found = Active.find(Easy);
		std::unique_ptr<FTransfer> Transfer = std::move(Found->second);
		Active.erase(Found);

		FHttpResponsePtr Response;
		FString Failure;
		if (Result == CURLE_OK)
		{
			long Code = 0;
			curl_easy_getinfo(Easy, CURLINFO_RESPONSE_CODE, &Code);
			Response = MakeShared<FCurlHttpResponse>(static_cast<int32>(Code), std::move(Transfer->Body));
		}
		else
		{
			Failure = FString(curl_easy_strerror(Result));
			if (Transfer->bTooLarge)
			{
				Failure = TEXT("body too large to hold");
			}
			else if (Transfer->bStreamFailed)
			{
				Failure = TEXT("could not store the body");
			}
		}
		// The game thread may commit the stream once the completion is queued, so this thread lets go of it first.
		Transfer->BodyStream.reset();
		FGameThreadTaskQueue::Get().Enqueue(
			[Request = Transfer->Request, Response = std::move(Response), Failure = std::move(Failure),
				Verb = Transfer->Verb, URL = Transfer->LoggedURL]
			{
				if (!Response)
				{
					UE_LOG(LogHttp, Log, TEXT("%s %s: no response: %s"), Verb.c_str(), URL.c_str(), *Failure);
				}
				Request->FinishRequest(Response, Response != nullptr);
			});
	}

	FCurlMulti Multi;
	std::map<CURL*, std::unique_ptr<FTransfer>> Active;

	std::mutex Mutex;
	std::vector<std::unique_ptr<FTransfer>> Incoming;
	std::atomic<bool> bHasIncoming{false};
	bool bStopping = false;

	std::thread Worker;
};

FHttpThread::FHttpThread() : Impl(std::make_unique<FImpl>())
{
}

FHttpThread::~FHttpThread() = default;

void FHttpThread::AddRequest(TSharedRef<FCurlHttpRequest> Request, const FString& SentURL, bool bLoopbackHost)
{
	auto Transfer = std::make_unique<FTransfer>(Request);
	Transfer->URL = SentURL.ToStdString();
	Transfer->LoggedURL = Request->GetURL().ToStdString();
	Transfer->BodyStream = Request->GetResponseBodyStream();
	Transfer->Verb = Request->GetVerb().ToStdString();
	Transfer->bLoopbackHost = bLoopbackHost;
	Transfer->TimeoutMilliseconds = std::max(0L, std::lround(static_cast<double>(Request->GetTimeout()) * 1000.0));
	for (const auto& [Name, Value] : Request->GetHeaders())
	{
		Transfer->HeaderList.Append(Name.ToStdString() + ": " + Value.ToStdString());
	}
	Impl->Add(std::move(Transfer));
}
