#pragma once

#include <string>
#include <string_view>

// A path made ready for the calls that take a folder descriptor and a name (openat, fstatat, unlinkat,
// renameat, mkdirat), so that every file operation works for a path of any length: a path shorter than
// PATH_MAX is passed whole, a longer one has its leading folders opened in pieces the kernel accepts, and
// only the rest is passed with the descriptor of the folder reached. Links on the way are followed, as the
// kernel follows them in a whole path. Owns the descriptor it opened.
class FFileLocation
{
public:
	// The file layer's one rule for a path: an absolute path is used as given, a relative one is joined to
	// the executable's folder. Nothing else is read into it: "\" is a letter of a name like any other.
	static std::string Resolve(std::string_view Path);

	// Path as Resolve reads it.
	explicit FFileLocation(std::string_view Path);
	// Path below the open folder StartFolder (an empty Path names that folder).
	FFileLocation(int StartFolder, std::string_view Path);
	~FFileLocation();
	FFileLocation(const FFileLocation&) = delete;
	FFileLocation& operator=(const FFileLocation&) = delete;

	// False when a folder on the way could not be opened (errno says why); every call on it then fails.
	bool IsValid() const { return bValid; }
	int Folder() const { return FolderDescriptor; }
	const char* Name() const { return Rest.c_str(); }

private:
	void Reach(int StartFolder, std::string_view Path);

	int FolderDescriptor = -1;
	bool bOwnsFolder = false;
	bool bValid = false;
	std::string Rest;
};
