#pragma once
// Helpers shared by the framework tests: message capture, temporary folders
// and fixture databases built from SQL.
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/testing/VMessageCapture.h"
#include "framework/VantelEvents.h"
#include "testing/TempFolder.h"

// Records the named events, in firing order, while it lives.
struct EventRecorder : IVisCallbackHandler_cl {
  struct Named {
    VisCallback_cl* event;
    const char* name;
  };
  // The frame's steps (the five numbered callbacks, then the fixed 60 Hz
  // one) named "1" to "5" and "F", followed by `more`.
  static std::vector<Named> frameStepsAnd(std::initializer_list<Named> more) {
    std::vector<Named> named = {{&Vantel::VantelCallback1, "1"}, {&Vantel::VantelCallback2, "2"},
                                {&Vantel::VantelCallback3, "3"}, {&Vantel::VantelCallback4, "4"},
                                {&Vantel::VantelCallback5, "5"}, {&Vantel::VantelFixed60FPSCallback, "F"}};
    named.insert(named.end(), more);
    return named;
  }
  explicit EventRecorder(std::vector<Named> named) : events(std::move(named)) {
    for (Named& n : events)
      n.event->RegisterCallback(this);
  }
  ~EventRecorder() override {
    for (Named& n : events)
      n.event->DeregisterCallback(this);
  }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    for (Named& n : events) {
      if (data && data->m_pSender == n.event)
        log.push_back(n.name);
    }
  }
  int count(const char* name) const {
    int n = 0;
    for (const std::string& entry : log)
      n += entry == name;
    return n;
  }

  std::vector<Named> events;
  std::vector<std::string> log;
};

// Every framework test records fatal errors instead of ending the program.
struct MessageCapture : VMessageCapture {
  MessageCapture() : VMessageCapture(true) {}
};


inline std::string readTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void writeTextFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Builds an SQLite database file from SQL text; false (with the SQLite
// message in `error`) when the SQL fails.
inline bool buildDatabase(const std::string& path, const std::string& sql, std::string* error = nullptr) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  char* msg = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
  if (rc != SQLITE_OK && error)
    *error = msg ? msg : "";
  sqlite3_free(msg);
  sqlite3_close(db);
  return rc == SQLITE_OK;
}

inline std::string fixturePath(const char* name) {
  return std::string(TORVALEN_FRAMEWORK_FIXTURES) + "/" + name;
}
