#pragma once
#include "online/SteamApi.h"
#include "online/internal/HubDatabase.h"
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "testing/TempFolder.h"


// Runs the services as user 1 ("Tester") on a hub in a temporary folder and
// collects the messages they write.
class OnlineTest : public ::testing::Test {
protected:
  void SetUp() override {
    OnlineSettings::reset();
    OnlineSettings::setEnabled(true);
    OnlineSettings::setHubFolder(hub.str());
    OnlineSettings::setUser(1, "Tester");
    OnlineSettings::setMessageHook([this](const std::string& m) { messages.push_back(m); });
    ASSERT_TRUE(SteamAPI_Init());
  }
  void TearDown() override {
    SteamAPI_Shutdown();
    OnlineSettings::setMessageHook(nullptr);
    OnlineSettings::reset();
  }

  // A second connection to the hub, as the hub tool or another process has.
  std::unique_ptr<online::HubDatabase> openHub() {
    std::string error;
    auto db = online::HubDatabase::open(hub.str() + "/hub.sqlite", error);
    EXPECT_TRUE(db) << error;
    return db;
  }

  bool said(const std::string& part) const {
    for (const std::string& m : messages)
      if (m.find(part) != std::string::npos)
        return true;
    return false;
  }

  TempFolder hub;
  std::vector<std::string> messages;
};
