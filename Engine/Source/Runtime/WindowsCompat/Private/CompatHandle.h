#pragma once

#include "WindowsCompatTypes.h"

#include <memory>

enum class ECompatHandleKind
{
	ProcessSnapshot,
	Process,
};

// The object behind a HANDLE. Every live handle is registered, so a stale, closed or made-up handle is
// recognised and refused instead of being followed.
class FCompatHandle
{
public:
	explicit FCompatHandle(ECompatHandleKind InKind) : Kind(InKind) {}
	virtual ~FCompatHandle() = default;
	FCompatHandle(const FCompatHandle&) = delete;
	FCompatHandle& operator=(const FCompatHandle&) = delete;

	// Takes ownership and gives the handle that names the object.
	static HANDLE Register(std::unique_ptr<FCompatHandle> Object);
	// The live object of that kind behind the handle, or null.
	template <typename T>
	static T* Find(HANDLE Handle)
	{
		FCompatHandle* Object = FindAny(Handle);
		return (Object && Object->Kind == T::StaticKind) ? static_cast<T*>(Object) : nullptr;
	}
	// Frees the object; false when the handle names none.
	static bool Release(HANDLE Handle);

private:
	static FCompatHandle* FindAny(HANDLE Handle);

	const ECompatHandleKind Kind;
};
