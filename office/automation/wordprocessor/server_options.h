// What a word-processor server instance is made with (CreateApplication),
// on its own so that the server's objects can keep it without the factory.
#pragma once

#include <ctime>
#include <functional>
#include <string>

namespace qx::automation::wordprocessor {

struct ServerOptions {
  // What Application.Version answers.
  std::string version = "15.0";
  // The local time InsertDateTime writes; empty: the clock.
  std::function<std::tm()> now;
};

}  // namespace qx::automation::wordprocessor
