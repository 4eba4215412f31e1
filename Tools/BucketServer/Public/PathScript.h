#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace corv::tools {

// How the bucket server answers one path instead of serving the file behind it.
struct PathScript {
    enum class Kind {
        ServeFile,       // the file under the root, as without a script (only the delay applies)
        Reply,           // Status with Body (an empty Body sends no bytes)
        DropConnection,  // close the connection without sending anything
        TruncatedBody,   // Content-Length of the whole Body, only SentBytes of it, then close
    };

    Kind Action = Kind::ServeFile;
    int Status = 200;
    std::string Body;
    std::size_t SentBytes = 0;
    std::chrono::milliseconds Delay{0};  // waited before answering, whatever the action

    static PathScript Reply(int Status, std::string Body = {});
    static PathScript DropConnection();
    // Body must not be empty; SentBytes is kept below its size so the body is always short.
    static PathScript TruncatedBody(std::string Body, std::size_t SentBytes);
    static PathScript DelayedFile(std::chrono::milliseconds Delay);

    PathScript WithDelay(std::chrono::milliseconds NewDelay) const;
};

}  // namespace corv::tools
