/*
 * Holds one shared script type's record: its class record, taken from whichever module gives one
 * first, and its list of accepted source types, each with an optional pointer adjustment.
 */
#include "engine/script/VScriptType.h"

#include <algorithm>

bool VScriptType::convertFrom(VScriptType* from, void* object, void** out) {
  if (from == this) {
    *out = object;
    return true;
  }
  for (auto it = m_casts.begin(); it != m_casts.end(); ++it) {
    if (it->from != from)
      continue;
    *out = it->convert ? it->convert(object) : object;
    // Moves the matched cast to the front so the next lookup from the same source type finds it
    // first; e.g. casts [A, B, C] matched on C become [C, A, B].
    std::rotate(m_casts.begin(), it, it + 1);
    return true;
  }
  return false;
}

void VScriptType::adoptClass(const VScriptClassInfo* classInfo) {
  if (!m_class)
    m_class = classInfo;
}

void VScriptType::addCast(VScriptType* from, VScriptTypeInfo::ConvertFn convert) {
  for (const Cast& c : m_casts) {
    if (c.from == from)
      return;
  }
  m_casts.push_back({from, convert});
}
