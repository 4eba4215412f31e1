#pragma once

#include <cstdlib>
#include <memory>

// A reply or error that XCB handed over; XCB allocates them with malloc and leaves freeing them to the caller.
struct FXcbFree
{
	void operator()(void* Data) const { std::free(Data); }
};
template <typename T>
using TXcbReply = std::unique_ptr<T, FXcbFree>;
