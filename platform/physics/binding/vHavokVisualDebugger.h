#pragma once
#include <string>
#include <vector>

#include "engine/core/IVisCallbackDataObject_cl.h"
#include "engine/core/VisCallback_cl.h"

// The list of debug viewers of the physics world. There is no remote viewer
// program here: the names are kept so that a debug display can ask for them.
// The list is collected when the physics module creates its world.
class vHavokVisualDebugger {
public:
  // Fired with a vHavokVisualDebuggerDataObject_cl when the world is set up.
  static VisCallback_cl OnAddingDefaultViewers;

  static const std::vector<std::string>& GetDefaultViewers() { return viewers(); }

  // Inside the layer.
  static void collectDefaultViewers();
  static void clearViewers() { viewers().clear(); }

private:
  friend class vHavokVisualDebuggerDataObject_cl;
  static std::vector<std::string>& viewers();
};

class vHavokVisualDebuggerDataObject_cl : public IVisCallbackDataObject_cl {
public:
  using IVisCallbackDataObject_cl::IVisCallbackDataObject_cl;
  // Adds a viewer by name (once).
  void AddDefaultViewer(const char* name);
};
