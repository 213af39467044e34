#pragma once
// Test listeners of a unit: the damage it takes and heals, and its deaths.
#include <utility>
#include <vector>

#include "framework/VantelOnDieInterface.h"
#include "framework/VantelTakeDamageInterface.h"

// Records the damage a unit takes, and what it heals.
struct DamageLog : VantelTakeDamageInterface {
  void takeDamage(float amount, int type, int source) override { hits.push_back({amount, type, source}); }
  void heal(float amount) override { healed += amount; }
  struct Hit {
    float amount;
    int type, source;
  };
  float total() const {
    float sum = 0.0f;
    for (const Hit& h : hits)
      sum += h.amount;
    return sum;
  }
  std::vector<Hit> hits;
  float healed = 0.0f;
};

// Records the deaths of a unit: every call, and the last one's type and
// source.
struct DeathLog : VantelOnDieInterface {
  void onDie(int type, int source) override {
    calls.push_back({type, source});
    ++count;
    lastType = type;
    lastSource = source;
  }
  std::vector<std::pair<int, int>> calls;
  int count = 0, lastType = -1, lastSource = -1;
};
