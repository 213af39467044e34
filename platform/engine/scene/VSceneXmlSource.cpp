/*
 * Builds scene objects directly from XML whose root is <scene> or <prefab>. Each <object> becomes
 * an instance of the named class and receives its attributes, variables, components, path nodes
 * and child objects; it is registered with the game as it is built. Each <chunk> becomes raw chunk
 * bytes decoded from hexadecimal text. The nested Context carries the source text so errors can
 * name a line, and every error is both logged as a warning and collected in m_errors. Parsing
 * continues past a bad object or attribute, and Load reports success only when no error was
 * collected.
 */
#include "engine/scene/VSceneXmlSource.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "engine/Vision.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VTypeManager.h"
#include "engine/scene/VSceneArchive.h"
#include "engine/scene/VisPath_cl.h"
#include "engine/scene/VisStaticMeshInstance_cl.h"
#include "engine/world/IVObjectComponent.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"
#include "engine/world/VisVariableList_cl.h"

// Holds the state for one load; its methods write their results into the source's lists.
struct VSceneXmlSource::Context {
  VSceneXmlSource& source;
  const char* text;
  std::size_t size;
  std::string name;

  int lineOf(const pugi::xml_node& node) const {
    std::ptrdiff_t offset = node.offset_debug();
    if (offset < 0 || static_cast<std::size_t>(offset) > size)
      return 0;
    // Lines are counted from the newlines before the node, so a node at the start of the third
    // line has two before it and reports 3. An offset outside the text gives 0.
    return 1 + static_cast<int>(std::count(text, text + offset, '\n'));
  }
  void error(const pugi::xml_node& node, const std::string& what) {
    VString msg;
    msg.Format("%s, line %d: %s", name.c_str(), lineOf(node), what.c_str());
    Vision::Error.Warning("%s", msg.AsChar());
    source.m_errors.push_back(msg.str());
  }

  bool vector(const pugi::xml_node& node, const char* attr, hkvVec3& out) {
    pugi::xml_attribute a = node.attribute(attr);
    if (!a)
      return false;
    float v[3];
    int n = 0;
    std::string s = a.value();
    // Commas and slashes count as spaces, so "1,2/3", "1 2 3" and "1, 2, 3" all give the same
    // vector.
    for (char& c : s) {
      if (c == ',' || c == '/')
        c = ' ';
    }
    std::istringstream in(s);
    std::string word;
    bool ok = true;
    while (in >> word) {
      char* stop = nullptr;
      float f = std::strtof(word.c_str(), &stop);
      // A word with trailing junk, a non-finite value, or a fourth number fails here; fewer than
      // three numbers fails below.
      if (*stop != '\0' || !std::isfinite(f) || n == 3) {
        ok = false;
        break;
      }
      v[n++] = f;
    }
    if (!ok || n != 3) {
      error(node, std::string("'") + attr + "' needs three numbers, not '" + a.value() + "'");
      // A missing attribute returns false silently, while a malformed one also reports an error.
      // Either way, out is left unchanged.
      return false;
    }
    out = hkvVec3(v[0], v[1], v[2]);
    return true;
  }

  void variables(const pugi::xml_node& node, VTypedObject* obj) {
    for (pugi::xml_node v : node.children("variable")) {
      const char* varName = v.attribute("name").value();
      VisVariable_cl* var = obj->GetVariable(varName);
      // Unknown or invalid variables are reported and skipped, and the remaining variables are
      // still applied.
      if (!var) {
        error(v, std::string(obj->GetTypeName()) + " has no variable '" + varName + "'");
        continue;
      }
      VString why;
      const char* value = v.attribute("value").value();
      if (!var->isValidText(value, &why)) {
        error(v, std::string("variable '") + varName + "' of " + obj->GetTypeName() + ": " + why.AsChar());
        continue;
      }
      var->SetValue(obj, value, true);
    }
  }

  // `presetVariable`: one more variable, set before the component is attached.
  IVObjectComponent* component(const pugi::xml_node& node, VisObject3D_cl* owner, const char* className,
                               const char* presetVariable = nullptr, const char* presetValue = nullptr) {
    VType* type = Vision::GetTypeManager()->findType(className);
    if (!type) {
      error(node, std::string("unknown class '") + className + "'");
      return nullptr;
    }
    if (!type->isDerivedFrom(IVObjectComponent::GetClassTypeId())) {
      error(node, std::string("'") + className + "' is not a component class");
      return nullptr;
    }
    VSmartPtr<IVObjectComponent> c(static_cast<IVObjectComponent*>(type->CreateObject()));
    if (!c) {
      error(node, std::string("class '") + className + "' cannot be created");
      return nullptr;
    }
    // Order matters here. Class defaults come first, then the name and the listed variables, then
    // the preset, so the preset wins over a <variable> of the same name. Attachment is checked
    // only after all of these.
    VisVariableList_cl::applyDefaults(c);
    if (const char* componentName = node.attribute("name").value(); *componentName)
      c->SetComponentName(componentName);
    variables(node, c);
    if (presetVariable) {
      VisVariable_cl* var = c->GetVariable(presetVariable);
      if (!var) {
        error(node, std::string(className) + " has no variable '" + presetVariable + "'");
        return nullptr;
      }
      var->SetValue(c, presetValue, true);
    }
    VString why;
    if (!c->CanAttachToObject(owner, why)) {
      error(node,
            std::string(className) + " cannot be attached to " + owner->GetTypeName() + ": " + why.AsChar());
      return nullptr;
    }
    // When the checks fail nothing is attached, and the smart pointer frees the unused component.
    if (!owner->AddComponent(c)) {
      error(node, std::string(className) + " was refused by " + owner->GetTypeName());
      return nullptr;
    }
    return c;
  }

  void object(const pugi::xml_node& node, VisObject3D_cl* parent) {
    static const char* const known[] = {"class",       "key",  "name",   "uid",     "position",
                                        "orientation", "mesh", "closed", "friction"};
    // Unknown attributes are reported but do not stop the object from being built.
    for (pugi::xml_attribute a : node.attributes()) {
      if (std::none_of(std::begin(known), std::end(known),
                       [&](const char* k) { return std::strcmp(k, a.name()) == 0; }))
        error(node, std::string("unknown attribute '") + a.name() + "'");
    }
    const char* className = node.attribute("class").value();
    VType* type = Vision::GetTypeManager()->findType(className);
    if (!type) {
      error(node, std::string("unknown class '") + className + "'");
      return;
    }
    if (!type->isDerivedFrom(VisObject3D_cl::GetClassTypeId())) {
      error(node, std::string("'") + className + "' is not a scene object class");
      return;
    }
    VSmartPtr<VisObject3D_cl> obj(static_cast<VisObject3D_cl*>(type->CreateObject()));
    if (!obj) {
      error(node, std::string("class '") + className + "' cannot be created");
      return;
    }
    VisVariableList_cl::applyDefaults(obj);
    obj->SetObjectKey(node.attribute("key").value());
    obj->SetObjectName(node.attribute("name").value());
    if (pugi::xml_attribute uid = node.attribute("uid")) {
      char* stop = nullptr;
      // Base 0 accepts decimal, "0x" hexadecimal and leading-zero octal, so "0x10" gives 16.
      unsigned long long id = std::strtoull(uid.value(), &stop, 0);
      // Trailing text or a zero value is rejected, and the object keeps whatever ID it already
      // had.
      if (*stop != '\0' || id == 0)
        error(node, std::string("uid '") + uid.value() + "' is not a positive number");
      else
        obj->SetUniqueID(id);
    }
    // The object is attached before its transform is set, so position and orientation are taken
    // relative to the parent.
    if (parent)
      obj->AttachToParent(parent);
    hkvVec3 v;
    if (vector(node, "position", v))
      obj->SetLocalPosition(v);
    if (vector(node, "orientation", v))
      obj->SetLocalOrientation(v);

    auto* entity = obj->IsOfType(VisBaseEntity_cl::GetClassTypeId())
                       ? static_cast<VisBaseEntity_cl*>(obj.GetPtr())
                       : nullptr;
    auto* staticMesh = obj->IsOfType(VisStaticMeshInstance_cl::GetClassTypeId())
                           ? static_cast<VisStaticMeshInstance_cl*>(obj.GetPtr())
                           : nullptr;
    auto* path =
        obj->IsOfType(VisPath_cl::GetClassTypeId()) ? static_cast<VisPath_cl*>(obj.GetPtr()) : nullptr;
    if (pugi::xml_attribute mesh = node.attribute("mesh")) {
      // Only entities and static mesh instances take a mesh. For any other class ok stays false,
      // and the error reports the missing mesh rather than a failed load.
      bool ok = entity       ? entity->SetMeshFile(mesh.value())
                : staticMesh ? staticMesh->SetMeshFile(mesh.value())
                             : false;
      if (!entity && !staticMesh)
        error(node, std::string(className) + " has no mesh");
      else if (!ok)
        error(node, std::string("mesh '") + mesh.value() + "' cannot be loaded");
    }
    if (pugi::xml_attribute friction = node.attribute("friction")) {
      char* stop = nullptr;
      const float f = std::strtof(friction.value(), &stop);
      if (!staticMesh)
        error(node, std::string(className) + " has no friction of its own");
      else if (stop == friction.value() || *stop != '\0' || !std::isfinite(f) || f < 0.0f)
        error(node, std::string("friction '") + friction.value() + "' is not a number of 0 or more");
      else
        staticMesh->SetFriction(f);
    }
    if (pugi::xml_attribute closed = node.attribute("closed")) {
      if (!path)
        error(node, std::string(className) + " is not a path");
      else
        path->SetClosed(closed.as_bool());
    }
    variables(node, obj);

    // The object is registered and listed even if some of its attributes failed.
    Vision::Game.registerSceneObject(obj);
    source.m_objects.push_back(obj);

    for (pugi::xml_node child : node.children()) {
      if (child.type() != pugi::node_element)
        continue;
      std::string tag = child.name();
      // Child elements are handled in document order, so components and path nodes are added in
      // the order written.
      if (tag == "variable" || tag == "object") {
        continue; // variables are set above, children below
      } else if (tag == "component") {
        component(child, obj, child.attribute("class").value());
      } else if (tag == "script") {
        // A <script> becomes a component of SCRIPT_COMPONENT_CLASS whose SCRIPT_FILE_VARIABLE is
        // preset to the file attribute.
        component(child, obj, SCRIPT_COMPONENT_CLASS, SCRIPT_FILE_VARIABLE, child.attribute("file").value());
      } else if (tag == "node") {
        if (!path)
          error(child, std::string(className) + " is not a path");
        else if (vector(child, "position", v))
          path->AddPathNode(v);
      } else {
        error(child, "unknown element <" + tag + ">");
      }
    }
    // InitFunction runs after the entity's variables and components are set and before its child
    // objects are built.
    if (entity)
      entity->InitFunction();
    // Children recurse with this object as their parent, so the whole subtree is built depth
    // first.
    for (pugi::xml_node child : node.children("object"))
      object(child, obj);
  }

  void chunk(const pugi::xml_node& node) {
    const char* id = node.attribute("id").value();
    // Ids must be exactly four characters. "OBJS" is refused below because that chunk holds the
    // objects themselves.
    if (std::strlen(id) != 4) {
      error(node, std::string("chunk id '") + id + "' is not four characters");
      return;
    }
    VChunkFile::ChunkId chunkId = VChunkFile::MakeChunkID({id[0], id[1], id[2], id[3], '\0'});
    if (chunkId == VSceneArchive::OBJECTS_CHUNK) {
      error(node, "chunk id 'OBJS' is the engine's own");
      return;
    }
    std::vector<unsigned char> bytes;
    std::string digits;
    // Whitespace between digits is ignored, and each pair is read high digit first, so "0A ff"
    // gives the bytes 0x0A and 0xFF.
    for (const char* p = node.child_value(); *p; ++p) {
      if (std::isspace(static_cast<unsigned char>(*p)))
        continue;
      if (!std::isxdigit(static_cast<unsigned char>(*p))) {
        error(node, std::string("chunk '") + id + "': '" + *p + "' is not a hexadecimal digit");
        return;
      }
      digits += *p;
      if (digits.size() == 2) {
        bytes.push_back(static_cast<unsigned char>(std::strtoul(digits.c_str(), nullptr, 16)));
        digits.clear();
      }
    }
    if (!digits.empty()) {
      error(node, std::string("chunk '") + id + "' has an odd number of hexadecimal digits");
      return;
    }
    // A chunk is added only when all of its text was valid.
    source.m_chunks.push_back({chunkId, std::move(bytes)});
  }
};

bool VSceneXmlSource::Load(const char* text, std::size_t size, const char* name) {
  // Results of an earlier load are cleared first, so the lists describe only this text.
  m_objects.clear();
  m_chunks.clear();
  m_errors.clear();
  Context ctx{*this, text, size, name ? name : ""};
  pugi::xml_document doc;
  pugi::xml_parse_result result = doc.load_buffer(text, size);
  if (!result) {
    VString msg;
    msg.Format("%s: %s at byte %td", ctx.name.c_str(), result.description(), result.offset);
    Vision::Error.Warning("%s", msg.AsChar());
    m_errors.push_back(msg.str());
    return false;
  }
  pugi::xml_node root = doc.document_element();
  std::string rootName = root.name();
  // The root name sets m_bPrefab, and any other root fails before any object is made.
  if (rootName != "scene" && rootName != "prefab") {
    ctx.error(root, "the root element must be <scene> or <prefab>");
    return false;
  }
  m_bPrefab = rootName == "prefab";
  for (pugi::xml_node child : root.children()) {
    if (child.type() != pugi::node_element)
      continue;
    std::string tag = child.name();
    if (tag == "object")
      ctx.object(child, nullptr);
    else if (tag == "chunk")
      ctx.chunk(child);
    else
      ctx.error(child, "unknown element <" + tag + ">");
  }
  // Objects built before an error stay registered and listed, even though Load returns false.
  return m_errors.empty();
}

bool VSceneXmlSource::LoadFile(const char* nativePath) {
  // Reads a native path with std::ifstream rather than through Vision::File, so the data
  // directories are not searched.
  std::ifstream in(nativePath, std::ios::binary);
  if (!in) {
    VString msg;
    msg.Format("%s: cannot be read", nativePath);
    Vision::Error.Warning("%s", msg.AsChar());
    m_errors.assign(1, msg.str());
    // The error list then holds only this message, replacing any earlier ones.
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Load(text.data(), text.size(), nativePath);
}
