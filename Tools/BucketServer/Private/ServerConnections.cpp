/*
 * Ends this process's TCP connections by finding their sockets through the descriptor listing in
 * /proc/self/fd, so no list of open connections is needed. Each numeric entry is tested by socket
 * type, local port, presence of a peer and, if asked, peer port. Matches are shut down but stay
 * open for their owners to close.
 */
#include "ServerConnections.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

namespace corv::tools
{
namespace
{

class DirectoryHandle
{
public:
	explicit DirectoryHandle(const char* Path) : Handle(opendir(Path)) {}
	~DirectoryHandle()
	{
		if (Handle != nullptr)
		{
			closedir(Handle);
		}
	}
	DirectoryHandle(const DirectoryHandle&) = delete;
	DirectoryHandle& operator=(const DirectoryHandle&) = delete;

	DIR* Get() const { return Handle; }

private:
	DIR* Handle;
};

// Returns the port in host byte order, or -1 for other address families, which equals no real
// port.
int PortOf(const sockaddr_storage& Address)
{
	if (Address.ss_family == AF_INET)
	{
		return ntohs(reinterpret_cast<const sockaddr_in&>(Address).sin_port);
	}
	if (Address.ss_family == AF_INET6)
	{
		return ntohs(reinterpret_cast<const sockaddr_in6&>(Address).sin6_port);
	}
	return -1;
}

bool IsMatchingConnection(int Descriptor, int LocalPort, int RemotePort)
{
	struct stat Info = {};
	if (fstat(Descriptor, &Info) != 0 || !S_ISSOCK(Info.st_mode))
	{
		return false;
	}
	sockaddr_storage Local{};
	socklen_t LocalLength = sizeof(Local);
	if (getsockname(Descriptor, reinterpret_cast<sockaddr*>(&Local), &LocalLength) != 0 || PortOf(Local) != LocalPort)
	{
		return false;
	}
	// The listening socket has no peer and is left alone.
	sockaddr_storage Peer{};
	socklen_t PeerLength = sizeof(Peer);
	if (getpeername(Descriptor, reinterpret_cast<sockaddr*>(&Peer), &PeerLength) != 0)
	{
		return false;
	}
	// A negative RemotePort accepts every peer, so one call can end all connections on LocalPort.
	return RemotePort < 0 || PortOf(Peer) == RemotePort;
}

} // namespace

void ShutdownServerConnections(int LocalPort, int RemotePort)
{
	const DirectoryHandle Descriptors("/proc/self/fd");
	if (Descriptors.Get() == nullptr)
	{
		return;
	}
	// The listing also contains the descriptor opened to read it, which is skipped.
	const int OwnDescriptor = dirfd(Descriptors.Get());
	while (const dirent* Entry = readdir(Descriptors.Get()))
	{
		const std::string_view Name = Entry->d_name;
		// Skips "." and "..", which atoi would turn into descriptor 0.
		if (Name.empty() || Name.front() < '0' || Name.front() > '9')
		{
			continue;
		}
		const int Descriptor = std::atoi(Entry->d_name);
		if (Descriptor != OwnDescriptor && IsMatchingConnection(Descriptor, LocalPort, RemotePort))
		{
			// Unlike close, this keeps the descriptor number taken, so the owner's later close
			// cannot hit an unrelated file that reused it.
			shutdown(Descriptor, SHUT_RDWR);
		}
	}
}

} // namespace corv::tools
