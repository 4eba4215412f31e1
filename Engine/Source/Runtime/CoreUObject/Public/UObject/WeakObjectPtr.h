#pragma once

#include "UObject/Object.h"

// A reference that does not keep its object alive and resolves to null once the object is destroyed or
// marked as garbage.
class FWeakObjectPtr
{
public:
	FWeakObjectPtr() = default;
	FWeakObjectPtr(const UObject* Object);

	UObject* Get() const;
	bool IsValid() const { return Get() != nullptr; }
	void Reset() { ObjectIndex = INDEX_NONE; }

private:
	int32 ObjectIndex = INDEX_NONE;
	int32 ObjectSerialNumber = 0;
};

template <typename T>
class TWeakObjectPtr
{
public:
	TWeakObjectPtr() = default;
	TWeakObjectPtr(const T* Object) : Weak(Object) {}

	T* Get() const { return static_cast<T*>(Weak.Get()); }
	T* operator->() const { return Get(); }
	bool IsValid() const { return Weak.IsValid(); }
	explicit operator bool() const { return IsValid(); }
	void Reset() { Weak.Reset(); }

private:
	FWeakObjectPtr Weak;
};
