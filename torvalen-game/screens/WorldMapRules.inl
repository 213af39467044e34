#pragma once
#include "players/VantelLevelDescription.h"
#include "players/VantelLevelInfoManager.h"

template <class FindScore>
std::vector<WorldMapEntryRule> WorldMapRules::buildEntries(const VantelLevelInfoManager& levels,
                                                           const WorldMapProgress& progress,
                                                           FindScore findScore) {
  std::vector<WorldMapEntryRule> out;
  const VantelLevelDescription* current = findLevel(levels, progress.currentLevelId);
  const VantelLevelDescription* global = findLevel(levels, progress.globalLevelId);
  const int cur = current ? VantelLevelInfoManager::getGlobalLevelNumber(*current) : 0;
  const int g = global ? VantelLevelInfoManager::getGlobalLevelNumber(*global) : 0;
  for (int id : walkLevelChain(levels)) {
    const VantelLevelDescription& level = *findLevel(levels, id);
    if (level.relativeFilename.IsEmpty())
      continue;
    const WorldMapScore score = findScore(id);
    WorldMapEntryRule rule = entryRule(levels, level, score, progress);
    rule.column = int(out.size());
    const int n = VantelLevelInfoManager::getGlobalLevelNumber(level);
    if (progress.mode == GameMode::Storymode) {
      rule.selected = id == progress.currentLevelId;
      rule.enabled = n <= cur;
    } else {
      rule.selected = n == cur - 1 || (n == 1 && cur == 1);
      rule.enabled = !(n > g - 1 && n > 1 && g != kAllLevelsOpen);
    }
    out.push_back(rule);
  }
  return out;
}
