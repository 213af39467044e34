#pragma once
#include "engine/core/IVisCallbackDataObject_cl.h"

class VantelTorvalenDB;

// Data of Vantel::VantelOnInitDatabase and Vantel::VantelOnDeInitDatabase:
// the application's game database.
class VantelDatabaseCallbackDataObject : public IVisCallbackDataObject_cl {
public:
  VantelDatabaseCallbackDataObject(VisCallback_cl* sender, VantelTorvalenDB* database)
      : IVisCallbackDataObject_cl(sender), mDatabase(database) {}

  VantelTorvalenDB* mDatabase;
};
