#pragma once

namespace corv::tools
{

// Shuts down (both directions) this process's connected TCP sockets whose local port is LocalPort and,
// when RemotePort is not negative, whose peer port is RemotePort. The owner of each socket still closes
// it; its pending and later writes fail, so the peer sees the connection end.
void ShutdownServerConnections(int LocalPort, int RemotePort);

} // namespace corv::tools
