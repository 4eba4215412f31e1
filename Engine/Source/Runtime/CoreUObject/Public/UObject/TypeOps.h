#pragma once

#include <cstddef>
#include <new>

// Construction, copy and destruction of a value of some C++ type through untyped storage: what the
// reflection needs to make, copy and release fields, parameter blocks and list elements.
struct FTypeOps
{
	size_t Size;
	size_t Alignment;
	void (*Construct)(void* Dest);
	void (*Destruct)(void* Dest);
	void (*Copy)(void* Dest, const void* Source);

	template <typename T>
	static const FTypeOps& Of()
	{
		static const FTypeOps Ops{
			sizeof(T),
			alignof(T),
			[](void* Dest) { ::new (Dest) T(); },
			[](void* Dest) { static_cast<T*>(Dest)->~T(); },
			[](void* Dest, const void* Source) { *static_cast<T*>(Dest) = *static_cast<const T*>(Source); },
		};
		return Ops;
	}
};
