/*
 * Keeps lists of editor variables per registered type and applies values to objects. A
 * Registration maps a type to a build function, and the type's list is built on its first lookup.
 * getVariables flattens a type's chain from the root base down to the type itself and caches the
 * result. Any registration or unregistration clears that cache. applyVariableString parses
 * "name=value;…" strings and sets each named variable through the flattened lookup.
 */
#include "engine/world/VisVariableList_cl.h"

#include <cstring>
#include <map>
#include <string>

#include "engine/Vision.h"
#include "engine/core/VType.h"
#include "engine/core/VTypedObject.h"

namespace {
struct Table {
  VisVariableList_cl::BuildFn build = nullptr;
  std::unique_ptr<VisVariableList_cl> list; // built on first use
};

struct Registry {
  std::map<const VType*, Table> tables;
  // Cached pointers into the lists owned by tables, per requesting type.
  std::map<const VType*, std::vector<VisVariable_cl*>> flattened;
};

// Never destroyed: registrations of plug-in libraries may go away during
// static destruction, after this library's own statics.
Registry& registry() {
  static auto* r = new Registry();
  return *r;
}

// Types without a registration give null; the build function runs once per list.
VisVariableList_cl* ownList(const VType* type) {
  auto& tables = registry().tables;
  auto it = tables.find(type);
  if (it == tables.end())
    return nullptr;
  if (!it->second.list) {
    it->second.list = std::make_unique<VisVariableList_cl>();
    it->second.build(it->second.list.get());
  }
  return it->second.list.get();
}
} // namespace

VisVariable_cl* VisVariableList_cl::Get(int index) const {
  return index >= 0 && index < GetCount() ? m_vars[static_cast<std::size_t>(index)].get() : nullptr;
}

VisVariable_cl* VisVariableList_cl::Find(const char* name) const {
  if (!name)
    return nullptr;
  for (const auto& v : m_vars) {
    if (std::strcmp(v->GetName(), name) == 0)
      return v.get();
  }
  return nullptr;
}

VisVariable_cl* VisVariableList_cl::Add(VisVariable_cl* var) {
  // Ownership is taken before any check, so a refused or duplicate variable is deleted on return.
  // Names compare case-sensitively.
  std::unique_ptr<VisVariable_cl> owned(var);
  if (!var)
    return nullptr;
  if (Find(var->GetName())) {
    Vision::Error.Warning("Editor variable '%s' declared twice", var->GetName());
    return nullptr;
  }
  m_vars.push_back(std::move(owned));
  return var;
}

// Bases come first. Example: chain C → B → A gives A's variables, then B's, then C's. The returned
// reference stays valid until a registration change clears the cache.
const std::vector<VisVariable_cl*>& VisVariableList_cl::getVariables(const VType* type) {
  static const std::vector<VisVariable_cl*> none;
  if (!type)
    return none;
  auto& flat = registry().flattened;
  auto it = flat.find(type);
  if (it != flat.end())
    return it->second;
  std::vector<const VType*> chain;
  for (const VType* t = type; t; t = t->getBase())
    chain.push_back(t);
  std::vector<VisVariable_cl*> vars;
  for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
    if (VisVariableList_cl* list = ownList(*c)) {
      for (const auto& v : list->m_vars)
        vars.push_back(v.get());
    }
  }
  return flat.emplace(type, std::move(vars)).first->second;
}

VisVariable_cl* VisVariableList_cl::findVariable(const VType* type, const char* name) {
  if (!name)
    return nullptr;
  // The first match in flattened order wins, so a base variable hides a derived one of the same
  // name.
  for (VisVariable_cl* v : getVariables(type)) {
    if (std::strcmp(v->GetName(), name) == 0)
      return v;
  }
  return nullptr;
}

void VisVariableList_cl::applyDefaults(VTypedObject* obj) {
  if (!obj)
    return;
  for (VisVariable_cl* v : getVariables(obj->GetTypeId()))
    v->SetValue(obj, v->GetDefaultValue());
}

// Quotes in a value are removed and protect ';'; a quoted value is not trimmed. Example: `a = 1
// ;b="x; y"` sets a to "1" and b to "x; y". A bad item makes the result false, but parsing goes on
// with the rest. Null object or string gives true.
bool VisVariableList_cl::applyVariableString(VTypedObject* obj, const char* variables, bool bChangedByUser) {
  if (!obj || !variables)
    return true;
  bool ok = true;
  const char* p = variables;
  while (*p) {
    // One "name=value" item up to the next ';' outside double quotes.
    std::string name, value;
    bool inValue = false, quoted = false, hadQuotes = false;
    for (; *p && (quoted || *p != ';'); ++p) {
      if (inValue && *p == '"') {
        quoted = !quoted;
        hadQuotes = true;
        continue;
      }
      if (!inValue && *p == '=') {
        inValue = true;
        continue;
      }
      (inValue ? value : name) += *p;
    }
    if (*p == ';')
      ++p;
    auto trimmed = [](std::string s) {
      std::size_t b = s.find_first_not_of(" \t\r\n");
      std::size_t e = s.find_last_not_of(" \t\r\n");
      return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    };
    name = trimmed(name);
    if (!hadQuotes)
      value = trimmed(value);
    // Empty items such as ";;" or trailing blanks are skipped without a warning.
    if (name.empty() && !inValue)
      continue;
    if (!inValue) {
      Vision::Error.Warning("Variable string of %s: '%s' has no value", obj->GetTypeName(), name.c_str());
      ok = false;
      continue;
    }
    VisVariable_cl* var = findVariable(obj->GetTypeId(), name.c_str());
    if (!var) {
      Vision::Error.Warning("%s has no variable '%s'", obj->GetTypeName(), name.c_str());
      ok = false;
      continue;
    }
    if (!var->SetValue(obj, value.c_str(), bChangedByUser))
      ok = false;
  }
  return ok;
}

// Registering a type again replaces its table and drops any list built from the old one.
VisVariableList_cl::Registration::Registration(const VType* type, BuildFn build) : m_type(type) {
  Registry& r = registry();
  r.tables[type] = Table{build, nullptr};
  r.flattened.clear();
}

VisVariableList_cl::Registration::~Registration() {
  Registry& r = registry();
  r.tables.erase(m_type);
  r.flattened.clear();
}
