/*
 * Keeps every live handle object in one process-wide table, guarded by a mutex and keyed by the
 * object's own address. Lookups compare the handle with the keys and never dereference it.
 */
#include "CompatHandle.h"

#include "WindowsCompatProcess.h"

#include <mutex>
#include <unordered_map>

namespace
{
struct FHandleTable
{
	std::mutex Mutex;
	std::unordered_map<HANDLE, std::unique_ptr<FCompatHandle>> Objects;
};

FHandleTable& Table()
{
	static FHandleTable Instance;
	return Instance;
}
}

HANDLE FCompatHandle::Register(std::unique_ptr<FCompatHandle> Object)
{
	// Read before the move below, which leaves Object null.
	HANDLE Handle = Object.get();
	FHandleTable& Handles = Table();
	std::lock_guard Lock(Handles.Mutex);
	Handles.Objects.emplace(Handle, std::move(Object));
	return Handle;
}

// The lock covers only the lookup; the result is valid until the handle is released.
FCompatHandle* FCompatHandle::FindAny(HANDLE Handle)
{
	FHandleTable& Handles = Table();
	std::lock_guard Lock(Handles.Mutex);
	const auto Found = Handles.Objects.find(Handle);
	return Found == Handles.Objects.end() ? nullptr : Found->second.get();
}

bool FCompatHandle::Release(HANDLE Handle)
{
	// Declared outside the locked block so the destructor runs after the mutex is released.
	std::unique_ptr<FCompatHandle> Object;
	{
		FHandleTable& Handles = Table();
		std::lock_guard Lock(Handles.Mutex);
		const auto Found = Handles.Objects.find(Handle);
		if (Found == Handles.Objects.end())
		{
			return false;
		}
		Object = std::move(Found->second);
		Handles.Objects.erase(Found);
	}
	return true;
}

BOOL CloseHandle(HANDLE hObject)
{
	return FCompatHandle::Release(hObject) ? TRUE : FALSE;
}
