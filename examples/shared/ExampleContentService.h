#pragma once
// The example programs' content service: the API key the fixture trees answer to, and the service
// root given on the command line.

#include <string>

namespace tessel {

// The API key tessel_content, tessel_editor and the fixture trees use.
inline constexpr const char* kExampleAPIKey = "tessel-example";

// Points the content side at the service at `url` with the examples' API key. A server on this
// machine is taken as reachable: the internet's reachability says nothing of it.
void useExampleContentService(const std::string& url);

}  // namespace tessel
