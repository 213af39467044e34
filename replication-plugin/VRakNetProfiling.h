#pragma once

// The replication plug-in's elements of the engine's profiling, in the
// group "Raknet Network": the receive loop and the four replica paths.
class VRakNetProfiling {
public:
  enum Element {
    PROCESS_PACKAGES,            // "Process Packages"
    SEND_FULL_OBJECT_REPLICA,    // "Send full object replica"
    SEND_OBJECT_UPDATES,         // "Send object updates"
    RECEIVE_FULL_OBJECT_REPLICA, // "Receive full object replica"
    RECEIVE_OBJECT_UPDATES,      // "Receive object updates"
    ELEMENT_COUNT
  };

  // The first call in the process allocates the element ids and creates the
  // group; later calls change nothing.
  static void createElements();
  // The element's id (-1, which measures nothing, before createElements).
  static int id(Element element) { return s_firstId < 0 ? -1 : s_firstId + element; }

private:
  static int s_firstId;
};
