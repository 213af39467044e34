#pragma once
#include <string>
#include <vector>

namespace online {

// What the service side knows of the game before anyone plays: its
// statistics, achievements and leaderboards. A new hub starts with these.
class HubDefaults {
public:
  static const std::vector<std::string>& statistics();
  static const std::vector<std::string>& achievements();
  // All sorted best-first by the highest score.
  static const std::vector<std::string>& leaderboards();
};

} // namespace online
