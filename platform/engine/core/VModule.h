#pragma once
#include <string>
#include <vector>

class VType;
class IVisPlugin_cl;

// A console action offered by a module: the command word and the action's type.
struct VActionType {
  std::string name;
  VType* type = nullptr;
};

// A code module (the engine itself or a plug-in library). Types name their
// module in their type record; a module is registered with the engine while
// its library is in use.
class VModule {
public:
  VModule(unsigned headerWord, const char* name, const char* author, const char* description,
          IVisPlugin_cl* plugin);
  VModule(const VModule&) = delete;
  VModule& operator=(const VModule&) = delete;

  unsigned getHeaderWord() const { return m_headerWord; }
  const char* getName() const { return m_name; }
  const char* getAuthor() const { return m_author; }
  const char* getDescription() const { return m_description; }
  IVisPlugin_cl* getPlugin() const { return m_plugin; }

  // Every type record that names this module, in registration order.
  std::vector<VType*> getTypes() const;

  // Offers a console action under a command name. A second registration of
  // the same name replaces the first.
  void RegisterScriptAction(const char* name, VType* actionType);
  const std::vector<VActionType>& getScriptActions() const { return m_actions; }

private:
  unsigned m_headerWord;
  const char* m_name;
  const char* m_author;
  const char* m_description;
  IVisPlugin_cl* m_plugin;
  std::vector<VActionType> m_actions;
};

// The engine's own module; the engine's classes register into it.
extern VModule gEngineModule;
