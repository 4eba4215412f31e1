#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace corv::tools
{

// Maps a decoded request path ("/a/b.json") to the file under Root, or nothing when the path could
// reach outside Root: a ".." segment, an absolute remainder, a backslash or a NUL.
std::optional<std::filesystem::path> ResolveBucketPath(const std::filesystem::path& Root, std::string_view RequestPath);

// The bucket path that requests and scripts are keyed by: the path without one leading '/'.
std::string_view BucketKey(std::string_view Path);

} // namespace corv::tools
