#include "engine/render/VDrawName.h"

#include <functional>
#include <mutex>
#include <ostream>
#include <unordered_set>

namespace {
struct DrawNameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};
} // namespace

const std::string VDrawName::kEmpty;

const std::string* VDrawName::keep(std::string_view text) {
  if (text.empty())
    return nullptr;
  // The texts this thread kept last: a frame names the same few files draw
  // after draw.
  constexpr std::size_t kRecent = 8;
  thread_local const std::string* recent[kRecent] = {};
  thread_local std::size_t next = 0;
  for (const std::string* r : recent) {
    if (r && *r == text)
      return r;
  }
  // The names a program draws are few (files, surfaces, object keys) and
  // live as long as it does, past the end of static objects that still hold
  // them; any thread may record.
  static std::mutex lock;
  static auto& kept = *new std::unordered_set<std::string, DrawNameHash, std::equal_to<>>();
  std::lock_guard<std::mutex> guard(lock);
  auto it = kept.find(text);
  if (it == kept.end())
    it = kept.emplace(text).first;
  recent[next] = &*it;
  next = (next + 1) % kRecent;
  return &*it;
}

std::ostream& operator<<(std::ostream& out, const VDrawName& name) {
  return out << name.str();
}
