// Any command line: the input is split at zero bytes into the arguments.
// Parsing never fails other than with a message, and what it accepts is
// consistent: numbers in range, the game's part made of the arguments that
// are not ours.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/ShellOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args{"torvalen"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (size > 0)
    args.push_back(current);
  std::vector<const char*> argv;
  for (const std::string& a : args)
    argv.push_back(a.c_str());
  argv.push_back(nullptr);

  ShellOptions options;
  std::string error;
  const bool ok = ShellOptions::parse(static_cast<int>(args.size()), argv.data(), options, error);
  if (ok == !error.empty())
    std::abort(); // a refusal always says why, and only a refusal does
  if (!ok)
    return 0;
  if (options.frames < 0)
    std::abort();
  if (options.gameCommandLine.size() > size)
    std::abort();
  for (const auto& [key, value] : options.settings)
    if (key.empty())
      std::abort();
  options.makePathsAbsolute();
  return 0;
}
