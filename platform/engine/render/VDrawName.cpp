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
  // The names a program draws are few (files, surfaces, object keys) and
  // live as long as it does; any thread may record.
  static std::mutex lock;
  static std::unordered_set<std::string, DrawNameHash, std::equal_to<>> kept;
  std::lock_guard<std::mutex> guard(lock);
  auto it = kept.find(text);
  if (it == kept.end())
    it = kept.emplace(text).first;
  return &*it;
}

std::ostream& operator<<(std::ostream& out, const VDrawName& name) {
  return out << name.str();
}
