#pragma once
#include "engine/core/VRefCounter.h"

class IVRender2DInterface;
struct GUILayer;

// Every 2D element drawn over the scene. The constructor puts the object into
// a numbered GUI layer of the GUI manager (which must exist); the destructor
// takes it out again. Objects are reference counted and owned by whoever
// created them; the manager only keeps pointers.
class GUIBaseClass : public VRefCounter {
public:
  explicit GUIBaseClass(int layerNumber);
  ~GUIBaseClass() override;
  GUIBaseClass(const GUIBaseClass&) = delete;
  GUIBaseClass& operator=(const GUIBaseClass&) = delete;

  virtual void render(IVRender2DInterface* renderer) = 0;
  // Re-fit to a new screen; nothing by default (images override them).
  virtual void stretchToFillScreen() {}
  virtual void scaleToResolution() {}

  // Moves the object to the end of the layer with that number (also when it
  // is the current one).
  void setLayerNumber(int layerNumber);
  GUILayer* getLayer() const { return layer; }
  void setLayer(GUILayer* l) { layer = l; }
  // Number of the layer holding the object; 0 when it is in none.
  int getLayerNumber() const;

private:
  void leaveLayer();

  GUILayer* layer = nullptr;
};
