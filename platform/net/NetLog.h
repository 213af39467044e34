#pragma once
// Messages of the transport layer (dropped malformed input, refused requests).
// They go to stderr unless a sink is installed, e.g. by a test.

#include <functional>
#include <string>

namespace RakNet {

void netLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Replaces the output of netLog; an empty function restores stderr.
void setNetLogSink(std::function<void(const std::string&)> sink);

} // namespace RakNet
